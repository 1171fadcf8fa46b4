#!/usr/bin/env python3
"""Reads a compound storage file from its format description alone, and checks its blocks.

Prints one line per element, in directory order: the name in UTF-8, a tab and the element's bytes in hexadecimal.
Exits with 1 and a message when the file breaks a rule of the format: blocks that don't tile the file, a block in
two chains or in a chain and on the free list, a malformed header, a loop.
"""
import argparse
import sys


class Format:
    def __init__(self, digits, offset_size, header_size, prefix=0):
        self.digits = digits
        self.offset_size = offset_size
        self.header_size = header_size
        self.block_header = 2 + 3 * (digits + 1) + 2
        self.entry_size = 3 * offset_size
        self.none = (1 << (4 * digits)) - 1 if digits == 16 else 0x7FFFFFFF
        self.prefix = prefix


FORMATS = {
    "oxstg64": lambda prefix: Format(16, 8, 20, prefix),
    "oxstg32-64": lambda prefix: Format(16, 8, 20, prefix),
    "oxstg": lambda prefix: Format(8, 4, 16, prefix),
}


class Broken(Exception):
    pass


class Storage:
    def __init__(self, data, fmt):
        self.data = data
        self.f = fmt
        self.owner = {}  # block offset -> what holds it

    def le(self, at, size):
        return int.from_bytes(self.data[at:at + size], "little")

    def block(self, offset):
        f = self.f
        end = offset + f.block_header
        if offset < f.header_size or end > len(self.data):
            raise Broken(f"block at {offset:#x} lies outside the file")
        text = self.data[offset:end]
        if text[:2] != b"\r\n" or text[-2:] != b"\r\n":
            raise Broken(f"block at {offset:#x} lacks CR LF")
        fields = []
        for i in range(3):
            start = 2 + i * (f.digits + 1)
            digits = text[start:start + f.digits]
            if len(digits) != f.digits or any(c not in b"0123456789abcdefABCDEF" for c in digits):
                raise Broken(f"block at {offset:#x} has a malformed field {i + 1}")
            if text[start + f.digits:start + f.digits + 1] != b" ":
                raise Broken(f"block at {offset:#x} lacks the space after field {i + 1}")
            fields.append(int(digits, 16))
        length, size, following = fields
        if offset + f.block_header + size > len(self.data):
            raise Broken(f"block at {offset:#x} ends past the file")
        return length, size, following

    def claim(self, offset, holder):
        if offset in self.owner:
            raise Broken(f"block at {offset:#x} is in {self.owner[offset]} and in {holder}")
        self.owner[offset] = holder

    def chain(self, head, holder):
        """The stream of a chain."""
        if head == self.f.none:
            return b""
        pieces = []
        length = None
        offset = head
        while offset != self.f.none:
            self.claim(offset, holder)
            first_length, size, following = self.block(offset)
            if length is None:
                length = first_length
            start = offset + self.f.block_header
            pieces.append(self.data[start:start + size])
            offset = following
        stream = b"".join(pieces)
        if length > len(stream):
            raise Broken(f"{holder} claims {length} bytes in blocks of {len(stream)}")
        return stream[:length]

    def free_list(self, head):
        offset = head
        while offset != self.f.none:
            self.claim(offset, "the free list")
            length, _, offset_next = self.block(offset)
            if length != self.f.none:
                raise Broken(f"free block at {offset:#x} is not marked free")
            offset = offset_next

    def tile(self):
        """Blocks follow one another from the end of the header to the end of the file."""
        offset = self.f.header_size
        while offset < len(self.data):
            _, size, _ = self.block(offset)
            offset += self.f.block_header + size
        if offset != len(self.data):
            raise Broken("the last block doesn't end the file")

    def elements(self):
        f = self.f
        if len(self.data) < f.header_size:
            raise Broken("the file is shorter than its header")
        free_head = self.le(0, f.offset_size)
        if len(self.data) == f.header_size:
            if free_head != f.none:
                raise Broken("an empty storage has a free list")
            return []
        self.tile()
        self.free_list(free_head)
        directory = self.chain(f.header_size, "the directory")
        result = []
        for at in range(0, len(directory) - len(directory) % f.entry_size, f.entry_size):
            heads = [int.from_bytes(directory[at + i * f.offset_size:at + (i + 1) * f.offset_size], "little")
                     for i in range(3)]
            record_head, data_head, third_head = heads
            if record_head == f.none:
                for head in heads[1:]:
                    if head != f.none:
                        raise Broken(f"entry {at // f.entry_size} has chains but no record")
                continue
            record = self.chain(record_head, f"the record of entry {at // f.entry_size}")
            if len(record) < 24 or len(record) % 2:
                raise Broken(f"entry {at // f.entry_size} has a record of {len(record)} bytes")
            name = record[20:-4].decode("utf-16-le")
            data = self.chain(data_head, f"the data of {name!r}")
            self.chain(third_head, f"the third chain of {name!r}")
            result.append((name, data))
        return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--format", choices=sorted(FORMATS), default="oxstg64")
    parser.add_argument("--prefix", type=int, default=0, help="bytes in front of the storage")
    parser.add_argument("file")
    arguments = parser.parse_args()
    with open(arguments.file, "rb") as source:
        data = source.read()[arguments.prefix:]
    try:
        for name, content in Storage(data, FORMATS[arguments.format](arguments.prefix)).elements():
            sys.stdout.write(f"{name}\t{content.hex()}\n")
    except Broken as failure:
        sys.stdout.write(f"{arguments.file}: {failure}\n")
        sys.exit(1)


if __name__ == "__main__":
    main()
