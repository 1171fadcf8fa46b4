/*
 * Compares the classes registered in a process with a hand-written constant table, and reports
 * differences under the ID of the class or category concerned. The fixture is built anew for each
 * test, so the service that one test stops is not carried into the next. One test goes row by row
 * and asks the process about each class, creating it twice unless it is a service. Another stops
 * and restarts the services one at a time, which ties a service's class ID to its interface. The
 * last turns the table round into sets of classes by category and compares both ways, so it also
 * finds registered classes that have no row.
 */
#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/automation/com_type.h>
#include <vorn/automation/type_library_builder.h>
#include <vorn/base/com/guid_forms.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/persistence.h>
#include <vorn/base/io/reader.h>
#include <vorn/base/io/writer.h>
#include <vorn/buffers/local_wstring.h>
#include <vorn/buffers/string_writer.h>
#include <vorn/collections/array.h>
#include <vorn/collections/enumerators.h>
#include <vorn/editor/rich_document.h>
#include <vorn/errors/exception_object.h>
#include <vorn/files/com_file_stream.h>
#include <vorn/files/content_filler.h>
#include <vorn/files/file_factory.h>
#include <vorn/files/shared_memory.h>
#include <vorn/files/temp_file.h>
#include <vorn/files/temp_file_service.h>
#include <vorn/files/text_file_writer.h>
#include <vorn/formatted/formatted_string.h>
#include <vorn/functions/fill_checking.h>
#include <vorn/functions/global_context.h>
#include <vorn/functions/regexp_search_result.h>
#include <vorn/host/console/console.h>
#include <vorn/host/network/network.h>
#include <vorn/host/network/network_adapters.h>
#include <vorn/host/network/sockaddr.h>
#include <vorn/host/processes/process_watcher.h>
#include <vorn/host/programs/command_line.h>
#include <vorn/host/programs/table_formatters.h>
#include <vorn/host/service/service.h>
#include <vorn/host/settings/directory_settings.h>
#include <vorn/host/settings/external_resources_mode.h>
#include <vorn/host/settings/one_time_actions.h>
#include <vorn/host/settings/profile.h>
#include <vorn/host/settings/unsafe_operations.h>
#include <vorn/logging/log_levels.h>
#include <vorn/objects/object_version.h>
#include <vorn/objects/qualifiers_values.h>
#include <vorn/objects/uuid_value.h>
#include <vorn/patterns/string_template.h>
#include <vorn/patterns/string_tokenizer.h>
#include <vorn/presentation/borders_lines.h>
#include <vorn/presentation/picture_collection.h>
#include <vorn/presentation/script_values.h>
#include <vorn/presentation/shortcut_value.h>
#include <vorn/presentation/standard_style.h>
#include <vorn/presentation/style.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/presentation/type_catalogue.h>
#include <vorn/scom/class_bundle.h>
#include <vorn/scom/events.h>
#include <vorn/scom/scom_process.h>
#include <vorn/script/context.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/group_context.h>
#include <vorn/script/pass_through.h>
#include <vorn/storage/storage_file.h>
#include <vorn/tables/rows.h>
#include <vorn/tables/value_table_chain.h>
#include <vorn/tables/value_tree.h>
#include <vorn/threads/thread_token.h>
#include <vorn/url/safe_mode.h>
#include <vorn/url/scheme.h>
#include <vorn/values/interfaces.h>

#include "support/test_process.h"

namespace vorn::test {
namespace {

using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::NotNull;

/// A class of the library as a new process has it.
struct ClassRow {
  // The key for lookups in the process, and the text added to failure messages. For a service it
  // is the ID by which it is stopped and started, while finding a running service goes by iid
  // instead.
  GUID clsid;
  // Decides how the row is checked. kService sends it down a separate path with no creation, and
  // the other two kinds share one path and differ in the last expectation alone: whether two
  // creations give the same object.
  ClassKind kind;
  // For a class that can be created, this is the one interface requested in both creations, so a
  // row says nothing about further interfaces of the object. The row of a0c43720 asks for plain
  // IUnknown, which a COM object has to answer. For a service it is also the lookup key, so no two
  // service rows may share it: after one was stopped, the other would still be found.
  GUID iid;                                  ///< One that its objects answer; what a service serves.
  // Views of string literals, which live as long as the program, so the table owns no text. The
  // comparison is exact in order and number: f1285ac1 has to give its three names with the
  // UnsafeAction spelling last. An empty list is a claim as well, namely that the class is
  // registered without a name. A row with categories but no names has to write {} here to reach
  // the next field.
  std::vector<std::u16string_view> names{};  ///< In the order of registration.
  // May be written in any order, because the test sorts a copy before it compares. Leaving it out
  // claims that the class is in no category: BinaryData lists kType, while Undefined, Number and
  // String are types with none. A category can be an interface ID too, as ITypeCatalogue::kIid is
  // for 010e2556; the class 6a22c14b answers the same interface without being in that category, so
  // one does not follow from the other.
  std::vector<GUID> categories{};
};

// Two creations have to give two distinct objects.
constexpr ClassKind kRequest = ClassKind::PerRequest;
// Two creations have to give the same object. The rows whose interface is IType are of this kind.
constexpr ClassKind kBundle = ClassKind::PerBundle;
// Not creatable: hasClass has to answer false for the class ID, and the object is reached by its
// interface ID. Service rows give no names or categories, since the row test leaves before it
// would compare them.
constexpr ClassKind kService = ClassKind::Service;
// The same GUID plays two parts in the table. Written as IType::kIid in the third column it is the
// interface to ask for, and written as kType in the last column it is a category. A class can have
// the first without the second, as 06d174d6 does.
constexpr GUID kType = IType::kIid;
// In the table it stands beside kType in each row that has it, so those classes are expected in
// both category sets.
constexpr GUID kEnumeration = kEnumerationCategory;

/// Every class that the library registers with a new process, one row each, under the area that declares its ID.
// clang-format off
const std::vector<ClassRow> kClasses = {
    // base
    {"3a6c2188-45c3-11d4-985d-008048da1252"_guid, kService, IFileSystem::kIid},

    // errors
    {"02448a5a-7cfb-471a-b57e-788f9497303c"_guid, kRequest, IExceptionObject::kIid},
    {"a5ac9977-cc6b-4878-95b5-4969293f7ed5"_guid, kRequest, IExceptionObject::kIid},
    {"e62f19b5-a855-418f-a162-77d8571e9ddc"_guid, kRequest, IExceptionObject::kIid},
    {"9db1fa37-b455-4f3f-b8dd-7de0ea7d6da3"_guid, kRequest, IExceptionObject::kIid},
    {"d7e909f6-6938-4456-9a71-103262b0d353"_guid, kRequest, IExceptionObject::kIid},
    {"5cd9d528-f943-4a39-8640-ebe5811bc53c"_guid, kRequest, IExceptionObject::kIid},
    {"bf6da546-6ed5-425a-af77-2b7d03fba6bc"_guid, kRequest, IExceptionObject::kIid},
    {"34212dd6-31c7-4306-bc16-c1b43c60d8fa"_guid, kRequest, IExceptionObject::kIid},
    {"9f06d311-1431-4a54-bd6f-fa93c4d4c471"_guid, kRequest, IExceptionObject::kIid},
    {"d294e384-7ea6-49c6-be96-f3a6e3de1242"_guid, kRequest, IExceptionObject::kIid},
    {"374efc33-18bc-4ea8-9286-be8158faf95d"_guid, kRequest, IExceptionObject::kIid},
    {"e88a796d-7758-48a7-9ba7-781e269e9aa4"_guid, kRequest, IExceptionObject::kIid},
    {"a1c2eb69-786f-47ac-9bda-d151db42d13d"_guid, kRequest, IExceptionObject::kIid},
    {"04fbed05-9f33-47ac-bf0a-fea914fea601"_guid, kRequest, IExceptionObject::kIid},
    {"d9cdb7db-81cf-4bb7-9aad-0cf6fd28bfae"_guid, kRequest, IExceptionObject::kIid},
    {"df84c0d7-ee36-4d9f-96ca-503359a67a6c"_guid, kRequest, IExceptionObject::kIid},
    {"f08d92f8-9eb2-4e19-9dd9-977d907cec2d"_guid, kRequest, IExceptionObject::kIid},
    {"2e20eda7-414a-4549-ae78-06c19979ce2d"_guid, kRequest, IExceptionObject::kIid},
    {"7819d634-9eb4-4745-a6de-29af60a894a1"_guid, kRequest, IExceptionObject::kIid},
    {"4472f4ae-18e3-407c-a1f2-9650d2d50d57"_guid, kRequest, IExceptionObject::kIid},
    {"c329df92-3ba7-4d5d-937b-951d91ac0ac0"_guid, kRequest, IExceptionObject::kIid},
    {"f6f167a0-dcc9-49ad-8f8e-2c9d9904e4fe"_guid, kRequest, IExceptionObject::kIid},

    // scom
    {"8e7c2ad7-f5ae-11d3-9851-008048da1252"_guid, kService, IEventService::kIid},

    // threads
    {"d595058b-d97e-4b6d-84a4-d9b7a57991cd"_guid, kRequest, IThreadToken::kIid},

    // logging
    {"fffe5acd-6a21-4d7e-9c21-f69b1b59b8ec"_guid, kRequest, ISCOM_LogLevelConfig::kIid},

    // calendar
    {"866f7817-5562-4878-4d24-3292a44a6998"_guid, kRequest, IExceptionObject::kIid},

    // locale
    {"12d4914c-d6ae-4255-87a1-02485be1b924"_guid, kRequest, IExceptionObject::kIid},

    // buffers
    {"1f78dcf3-516e-4c82-9bf8-15415ac559bf"_guid, kRequest, IReader::kIid},
    {"b64ae46b-5212-4bf9-aec6-2a4a67d88141"_guid, kRequest, IStringWriter::kIid},
    {"e9c78744-b5b8-4824-b78c-0945c6a691a7"_guid, kRequest, IReader::kIid},

    // patterns
    {"18577fce-5c36-439b-b47a-bf465db0342e"_guid, kRequest, IExceptionObject::kIid},
    {"bd6aef06-e870-443e-9e31-3d98ac4956b5"_guid, kRequest, IStringTokenizer::kIid},
    {"d8ac57d2-dc01-4fd3-9d99-4335b0869399"_guid, kRequest, IExceptionObject::kIid},
    {"2822fa11-faba-4591-a5e3-6be6f68bb1aa"_guid, kRequest, IStringTemplate::kIid},
    {"c664e43d-c4cf-4fc3-be92-d1690bf14e47"_guid, kRequest, IExceptionObject::kIid},
    {"f3553ff2-2831-469a-a033-0c2abba6cd03"_guid, kRequest, IExceptionObject::kIid},

    // streams
    {"49bad854-b55b-11d4-b9a5-008048da0334"_guid, kRequest, IFile::kIid},
    {"f10cbb82-f679-11d4-9dd3-0050bae2bc79"_guid, kRequest, IFile::kIid},
    {"c1af3f04-620a-40bc-8ca8-f6089b4a46f5"_guid, kRequest, IFile::kIid},
    {"4db12368-6f94-4aa0-94c4-4622fd99cb5a"_guid, kRequest, IWriter::kIid},
    {"f5b80b14-39db-442b-ba97-4ea31fafb502"_guid, kRequest, IReader::kIid},
    {"0c11c552-d714-4a6c-b2ae-6f7bfe59d6a3"_guid, kRequest, IFile::kIid},

    // url
    {"f5e2c8e9-ab3a-4482-82f7-4fb16685d608"_guid, kService, ISafeModeContext::kIid},

    // files
    {"3afa99a5-707c-4319-969c-e1081d12a836"_guid, kRequest, ITextFileWriter::kIid},
    {"f29f7b18-e84a-4dca-8299-63538f057713"_guid, kService, ITempFileService::kIid},
    {"4fbe2375-4ced-4038-a89a-1c772f305cbe"_guid, kRequest, ITempFileControl::kIid},
    {"50795d5e-3b6f-46b4-82a3-6c8faa7f3f90"_guid, kService, ITempFileServiceRegistry::kIid},
    {"4eff769a-5294-4753-be7a-8c21be997ed0"_guid, kRequest, IFileFactory::kIid},
    {"724a28ca-d9fc-44e6-b054-4203b48bc829"_guid, kRequest, IFileFactory::kIid},
    {"4dd23ee1-fc14-11d4-9dd7-0050bae2bc79"_guid, kRequest, ISharedMemory::kIid},
    {"e3ddf5cd-4150-41b9-9d92-8b2e7cf39dd5"_guid, kRequest, IOutPersistenceStorage::kIid},
    {"25802095-c067-4ad9-b340-b23a2349fec3"_guid, kRequest, IInPersistenceStorage::kIid},
    {"f70ea9ff-62b1-41eb-a702-8cf0b3a5ef6c"_guid, kRequest, IInPersistenceStorage::kIid},
    {"72a23cb6-fa62-4566-9e9c-6bf5689795fe"_guid, kRequest, IOutPersistenceStorage::kIid},
    {"70d9830c-6b3d-4898-99c3-37529138280f"_guid, kRequest, IOutPersistenceStorage::kIid},
    {"0264fa95-be11-42db-9fad-25dd1323fc77"_guid, kRequest, IInPersistenceStorage::kIid},
    {"7547fe13-f692-4d3e-aa41-0d9d69019832"_guid, kRequest, IFileEx::kIid},
    {"9af49e67-8c0d-4ef3-956c-e441b86e1ad1"_guid, kBundle, IFile::kIid},
    {"3757313d-2564-40c5-92d5-5677880debc7"_guid, kRequest, IFileContentFiller::kIid},
    {"62e8b6c6-6c5b-4f02-a69a-17c2b1a56b2e"_guid, kRequest, IComFileStream::kIid},

    // storage
    {"0dcc1c1a-1003-40f2-a280-662e2c672ffd"_guid, kRequest, IScheme::kIid},
    {"1e87fc1e-f03c-44d3-b87e-1db84ef2c70c"_guid, kRequest, IStorageFile::kIid},
    {"9a854e45-b753-4f6b-984c-558bc4c21ca3"_guid, kRequest, IScheme::kIid},
    {"7ba5ab45-d370-420c-946a-f46effa77cca"_guid, kRequest, IStorageFile::kIid},
    {"187949c3-2399-4672-8ef8-22f05922c12d"_guid, kRequest, IScheme::kIid},
    {"8e4e4fb5-90e5-4ee9-90b9-65c0f5a876de"_guid, kRequest, IStorageFile::kIid},
    {"d01fdb85-3f36-4fbc-a888-0274919cc82b"_guid, kRequest, IPersistentObject::kIid},
    {"fb050279-2578-491d-a55a-b3e4c516eaa5"_guid, kRequest, IFile::kIid},
    {"092208e2-7424-4272-8d89-7a6ee1e3655b"_guid, kRequest, IInPersistenceStorage::kIid},
    {"dca9443d-d059-4f94-b8be-471d9c5d7954"_guid, kRequest, IOutPersistenceStorage::kIid},

    // values
    {"b634f04e-f3c7-4931-b7b9-f93913b1f595"_guid, kRequest, IPersistentObject::kIid},
    {"87126200-3e98-44e0-b931-ccb1d7edc497"_guid, kBundle, IType::kIid, {u"BinaryData", u"ДвоичныеДанные"}, {kType}},
    {"96a351f3-7957-48c1-80f4-80ac15b233da"_guid, kRequest, IExceptionObject::kIid},
    {"3854c854-6a24-41f9-9039-8f50d6f8eb1a"_guid, kService, ITypeValueProvider::kIid},
    {"ee8d3e7c-f930-4a76-8aad-4ff9083a6ea6"_guid, kBundle, IType::kIid, {u"Undefined", u"Неопределено"}},
    {"af40a278-63bc-478e-91a8-19e0d16b10b5"_guid, kBundle, IType::kIid, {u"Null"}},
    {"5d4125ad-f6e7-4313-be32-f71d0ab60915"_guid, kBundle, IType::kIid, {u"Boolean", u"Булево"}},
    {"b0be78f2-0ee6-4d31-a3bb-77dd32ba5bec"_guid, kBundle, IType::kIid, {u"Number", u"Число"}},
    {"9b6abf8b-0173-48e5-b0a0-83b21fcf63c5"_guid, kBundle, IType::kIid, {u"String", u"Строка"}},
    {"aae38c48-a877-411c-a6d3-fbaa1f83c4bd"_guid, kBundle, IType::kIid, {u"Date", u"Дата"}},
    {"d47d59f8-73f0-481c-8b5e-f6384c0a4804"_guid, kBundle, IType::kIid, {u"Type", u"Тип"}},

    // script
    {"7f714470-06af-4a4a-9c95-462f8ba5e2ed"_guid, kBundle, IType::kIid, {u"TextEncoding", u"КодировкаТекста"}, {kType, kEnumeration}},
    {"2093891d-02c5-4eae-a082-0111c357cbcf"_guid, kRequest, IPassThrough::kIid},
    {"780daa05-4d0f-4fc3-abce-5f43124990eb"_guid, kRequest, IBasedGroupContext::kIid},
    {"5c9c156f-8b89-4872-af0f-6bd87ba356d0"_guid, kRequest, IContext_::kIid},
    {"aa8615eb-2ee0-4ec2-a501-dad7ac1a3e91"_guid, kRequest, IDefinitionContext::kIid},

    // collections
    {"d45d2c6c-5e0d-43cc-8990-6049d879cd60"_guid, kRequest, IValue::kIid},
    {"3ee983d7-ace7-40f9-bb7e-2e916fcddd56"_guid, kBundle, IType::kIid, {u"FixedStructure", u"ФиксированнаяСтруктура"}, {kType}},
    {"c6bdae87-2280-4624-af03-2c1b4371b2e4"_guid, kRequest, IValue::kIid},
    {"4238019d-7e49-4fc9-91db-b6b951d5cf8e"_guid, kBundle, IType::kIid, {u"Structure", u"Структура"}, {kType}},
    {"556b08ab-8ef5-4635-9698-c19f7e52aaf3"_guid, kRequest, IValue::kIid},
    {"850afa6f-5244-482f-9729-d78ec65ff607"_guid, kBundle, IType::kIid, {u"KeyAndValue", u"КлючИЗначение"}, {kType}},
    {"87e3233a-112b-465d-a7de-9a84b088e2ab"_guid, kRequest, IValue::kIid},
    {"220455ea-6c85-4513-996f-bbe79ed07774"_guid, kBundle, IType::kIid, {u"FixedMap", u"ФиксированноеСоответствие"}, {kType}},
    {"ca8cb955-479c-4fae-819c-d7cd6b78d678"_guid, kRequest, IValue::kIid},
    {"3d48feae-a9c6-4c5a-a099-9eb6477630c6"_guid, kBundle, IType::kIid, {u"Map", u"Соответствие"}, {kType}},
    {"0342ac9d-ee78-4f88-847f-a3c8b97fa68d"_guid, kRequest, IEnumPairListInit::kIid},
    {"b641f29b-c031-4375-9e66-fed5fb51d593"_guid, kRequest, IEnumContextInit::kIid},
    {"4f226ce1-b9ab-11d5-a3c1-0050bae0a776"_guid, kRequest, IEnumCollectionInit::kIid},
    {"96153e21-444d-4b23-91a9-25a2483f7e45"_guid, kRequest, IValue::kIid},
    {"4500381b-db30-4a10-9db4-990038032acf"_guid, kBundle, IType::kIid, {u"FixedArray", u"ФиксированныйМассив"}, {kType}},
    {"1bb40b60-bbfa-11d5-a3c1-0050bae0a776"_guid, kRequest, IValueArray::kIid},
    {"51e7a0d2-530b-11d4-b98a-008048da3034"_guid, kBundle, IType::kIid, {u"Array", u"Массив"}, {kType}},

    // objects
    {"f4e9fc61-758b-4ce8-9da5-51ac6dcd87d8"_guid, kRequest, IContext_::kIid},
    {"e199ca70-93cf-46ce-a54b-6edc88c3a296"_guid, kBundle, IType::kIid, {u"ValueStorage", u"ХранилищеЗначения"}, {kType}},
    {"ce96d3ce-17f3-4a64-ad99-418812f0d90b"_guid, kRequest, IGUID_Value::kIid},
    {"ae135932-4f94-44df-92c1-c91f15a92848"_guid, kBundle, IType::kIid, {}, {kType}},
    {"fc01b5df-97fe-449b-83d4-218a090e681e"_guid, kBundle, IType::kIid, {u"UUID", u"УникальныйИдентификатор"}, {kType}},
    {"f5c65051-3bbb-11d5-b988-0050bae0a95d"_guid, kRequest, IContext_::kIid},
    {"f5c65050-3bbb-11d5-b988-0050bae0a95d"_guid, kBundle, IType::kIid, {u"TypeDescription", u"ОписаниеТипов"}, {kType}},
    {"7f303f6c-9c0d-4a8a-b105-4cc70951d963"_guid, kRequest, IValue::kIid},
    {"06d174d6-3451-4a84-ac7b-69280d9a4063"_guid, kBundle, IType::kIid},
    {"52c003de-c7e5-4ddf-b8e9-fe7c456664b7"_guid, kRequest, IContext_::kIid},
    {"e73e1337-53df-4b30-a78c-ee1e8cf30fc0"_guid, kBundle, IType::kIid, {u"DateQualifiers", u"КвалификаторыДаты"}, {kType}},
    {"48858ba3-5015-4ce7-b1fd-c798610f3217"_guid, kRequest, IBinaryDataQualifiersValue::kIid},
    {"73315712-166d-400d-adaf-287bd8f41b8d"_guid, kBundle, IType::kIid, {u"BinaryDataQualifiers", u"КвалификаторыДвоичныхДанных"}, {kType}},
    {"5887a1e5-b6a3-4615-9ce2-e52c15d84c24"_guid, kRequest, IContext_::kIid},
    {"a5e1773c-a947-455a-a2f7-c51736d3f2de"_guid, kBundle, IType::kIid, {u"StringQualifiers", u"КвалификаторыСтроки"}, {kType}},
    {"cb52f539-9dd7-444c-92b4-a73b820ff9de"_guid, kRequest, IContext_::kIid},
    {"f6f6ce00-392c-49ed-8c6e-4e0295fd4051"_guid, kBundle, IType::kIid, {u"NumberQualifiers", u"КвалификаторыЧисла"}, {kType}},
    {"07e94302-5747-4cc3-b609-8919ff1c48da"_guid, kRequest, IPersistentObject::kIid},
    {"2fdc88ec-7c9b-43cd-8ba5-873f043bdd88"_guid, kBundle, IType::kIid, {u"StandardPeriod", u"СтандартныйПериод"}, {kType}},
    {"dc4c22a3-0d78-4e5b-b99f-56eba7a2b94e"_guid, kRequest, IPersistentObject::kIid},
    {"0387f3a2-7df5-4804-948b-4580a51e4a15"_guid, kBundle, IType::kIid, {u"StandardBeginningDate", u"СтандартнаяДатаНачала"}, {kType}},
    {"c6d73947-a740-4374-b02b-5faff31abbc6"_guid, kRequest, IObjectVersionValue::kIid},
    {"ea844702-78c4-45ba-a888-8e495f31300e"_guid, kBundle, IType::kIid, {}, {kType}},
    {"2e59719e-d8ed-453c-ad13-7b4db178375b"_guid, kBundle, ILangSettings::kIid},
    {"3f4e025c-a746-4fce-b838-658feb31c977"_guid, kRequest, IValue::kIid},
    {"87024738-fc2a-4436-ada1-df79d395c424"_guid, kBundle, IType::kIid, {}, {kType}},
    {"ce910203-c93e-47bb-908d-d95e6444f7b9"_guid, kRequest, IValue::kIid},
    {"c05d7c6c-3059-4f89-b814-b39e5d2b516d"_guid, kBundle, IType::kIid, {}, {kType}},
    {"d25e7bd5-a4db-4e31-93a6-713cc5862b8b"_guid, kRequest, IValue::kIid},
    {"7dfba051-24ad-44e1-9483-edfdda1cafab"_guid, kBundle, IType::kIid},
    {"e50b6986-894f-437d-9b33-241c19246064"_guid, kRequest, IContext_::kIid},
    {"fbce8b98-8a58-4aa1-be5d-2cc283fee0ff"_guid, kBundle, IType::kIid, {u"FixedCollection", u"ФиксированнаяКоллекция"}},
    {"9e22cf4a-1812-4b61-8cd2-b9280d58a936"_guid, kBundle, IValue::kIid},
    {"2f4fb9e5-1e79-4fa3-935b-d6d218b30d64"_guid, kBundle, IType::kIid, {}, {kType}},
    {"64918fa8-6f26-4dc3-90e6-b6d3f5b0087f"_guid, kBundle, IType::kIid, {u"StandardPeriodVariant", u"ВариантСтандартногоПериода"}, {kType, kEnumeration}},
    {"e48ef9d1-96f6-401c-9b08-138c7e4d09a4"_guid, kBundle, IValue::kIid},
    {"a49e77ed-3f3f-401d-950d-d852806e94dd"_guid, kBundle, IType::kIid, {}, {kType}},
    {"e0e10ff9-5035-407d-b34b-17da2c2c2c11"_guid, kBundle, IType::kIid, {u"StandardBeginningDateVariant", u"ВариантСтандартнойДатыНачала"}, {kType, kEnumeration}},
    {"b4dddebf-a969-4383-a012-21d741cc0efe"_guid, kBundle, IValue::kIid},
    {"05c9ca5d-2e74-40e3-8929-6b9583a0ca90"_guid, kBundle, IType::kIid, {}, {kType}},
    {"01269bd2-a912-464a-8f77-62104e5fa0c2"_guid, kBundle, IType::kIid, {u"PictureType", u"ВидКартинки"}, {kType, kEnumeration}},
    {"7f0424e0-b406-4eba-8610-7f3366c308fd"_guid, kBundle, IValue::kIid},
    {"ca8683c7-a41c-4c82-b912-6afb606e8b01"_guid, kBundle, IType::kIid, {}, {kType}},
    {"bee8fa9f-59d0-4e71-9f6e-599d83cb1960"_guid, kBundle, IType::kIid, {u"SearchDirection", u"НаправлениеПоиска"}, {kType, kEnumeration}},
    {"49d29045-277c-4638-8043-81e5405d913f"_guid, kBundle, IValue::kIid},
    {"a47c4665-311c-405a-828e-0c5a3ca3bdda"_guid, kBundle, IType::kIid, {}, {kType}},
    {"32c82ccd-fef3-4070-beb5-b9c52afc781d"_guid, kBundle, IType::kIid, {u"RoundMode", u"РежимОкругления"}, {kType, kEnumeration}},
    {"ead1662c-84b6-473a-a536-e51463c1452b"_guid, kBundle, IValue::kIid},
    {"83f71799-efb3-4984-a19b-6ed4f3cbc691"_guid, kBundle, IType::kIid, {}, {kType}},
    {"8089abb5-ff39-4414-8252-c0dcef1c3d6b"_guid, kBundle, IType::kIid, {u"DateFractions", u"ЧастиДаты"}, {kType, kEnumeration}},
    {"0972aa9b-26c4-4856-9476-3e30d06c7273"_guid, kBundle, IValue::kIid},
    {"2f7878c0-bc8a-4820-a3b9-6bf1111ae5b0"_guid, kBundle, IType::kIid, {}, {kType}},
    {"3e4a7ff2-82a0-40ee-9000-3e83a3191b71"_guid, kBundle, IType::kIid, {u"AllowedLength", u"ДопустимаяДлина"}, {kType, kEnumeration}},
    {"93946520-6ddd-4496-97cc-4a71def1e5a3"_guid, kBundle, IValue::kIid},
    {"eb851bfe-cc2a-4d16-84a4-e480da76672d"_guid, kBundle, IType::kIid, {}, {kType}},
    {"9c4a8801-ff83-40d7-96d7-cc2b85430fbe"_guid, kBundle, IType::kIid, {u"AllowedSign", u"ДопустимыйЗнак"}, {kType, kEnumeration}},
    {"6f8a371e-5327-417d-a483-3ed3f3c62a4c"_guid, kBundle, IContext_::kIid},
    {"71f49a09-2ffe-4b92-86ea-24d09d25e110"_guid, kBundle, IType::kIid, {}, {kType}},
    {"b9a4f841-a6a5-4464-b18e-dd0ef0cce96c"_guid, kBundle, IType::kIid, {u"UUIDVersion", u"ВерсияУникальногоИдентификатора"}, {kType, kEnumeration}},
    {"0e8f8b2d-0efd-494b-b304-524146082716"_guid, kRequest, IPersistentObject::kIid},
    {"60ea359f-3a6e-48bb-8e71-d2a457572918"_guid, kBundle, IType::kIid},
    {"1f2449d2-1058-4ddc-8df5-38570cbc45b0"_guid, kBundle, IContext_::kIid},
    {"2d3f0556-fec0-46a6-9d74-83f8f85a7a72"_guid, kBundle, IType::kIid, {u"Chars", u"Символы"}, {kType}},

    // tables
    {"f3778173-89f2-41c0-82e9-3066d5cede35"_guid, kBundle, IType::kIid, {u"ValueTreeRowCollection", u"КоллекцияСтрокДереваЗначений"}, {kType}},
    {"3caee34f-7427-4838-af4b-e42add83dccd"_guid, kBundle, IType::kIid, {u"ValueTreeRow", u"СтрокаДереваЗначений"}, {kType}},
    {"a0c43720-cd13-4e7c-afdc-7a27b2b85af1"_guid, kRequest, IUnknown::kIid, {}, {kChildRowsPropertyCategory}},
    {"41cca7e8-9581-485c-b954-134a6d740f7e"_guid, kRequest, IValue::kIid},
    {"e603c0f2-92fb-4d47-8f38-a44a381cf235"_guid, kBundle, IType::kIid, {u"ValueTree", u"ДеревоЗначений"}, {kType}},
    {"f24e186b-ab33-447f-b813-08ab49f126f2"_guid, kRequest, IValueTableChain::kIid},
    {"acf6192e-81ca-46ef-93a6-5a6968b78663"_guid, kBundle, IType::kIid, {u"ValueTable", u"ТаблицаЗначений"}, {kType}},
    {"add80403-975e-4627-b0a3-253efd91ebdb"_guid, kRequest, IVTEnumAttach::kIid},
    {"ac6bbae9-9a0f-4ec9-be2a-d9b1caa4eb36"_guid, kBundle, IType::kIid, {u"ValueTableRow", u"СтрокаТаблицыЗначений"}, {kType}},
    {"1d2194c8-d6ab-40af-b67d-01b0d7c07082"_guid, kBundle, IType::kIid, {u"ValueTreeColumnCollection", u"КоллекцияКолонокДереваЗначений"}, {kType}},
    {"0e2c7b45-ad6d-4ebe-8c9b-358d42ab5002"_guid, kBundle, IType::kIid, {u"ValueTableColumnCollection", u"КоллекцияКолонокТаблицыЗначений"}, {kType}},
    {"7f5d723a-cf83-4f14-8b27-68053e097304"_guid, kBundle, IType::kIid, {u"ValueTreeColumn", u"КолонкаДереваЗначений"}, {kType}},
    {"e162969e-36e8-44f4-a5fd-fa2bf170a4f5"_guid, kBundle, IType::kIid, {u"ValueTableColumn", u"КолонкаТаблицыЗначений"}, {kType}},
    {"3a461c5c-0a17-430a-ae05-90890129a7da"_guid, kBundle, IType::kIid, {u"CollectionIndexes", u"ИндексыКоллекции"}, {kType}},
    {"4523f487-9cd3-4779-89f5-92023e88037b"_guid, kBundle, IType::kIid, {u"CollectionIndex", u"ИндексКоллекции"}, {kType}},

    // presentation
    {"9896b04f-3202-4413-9d88-103b6039d725"_guid, kRequest, IOxStyleRefValue::kIid},
    {"c0f1f863-6f60-4c36-b25b-60f312e52be6"_guid, kBundle, IType::kIid, {u"Style", u"Стиль"}, {kType}},
    {"dbca3086-6bd3-410e-9f6f-09c67f650fbb"_guid, kRequest, IOxShortcut::kIid},
    {"69cf4251-8759-11d5-bf7e-0050bae2bc79"_guid, kBundle, IType::kIid, {u"Shortcut", u"СочетаниеКлавиш"}, {kType}},
    {"22e5b57a-a61a-4a8e-ae76-eb03ab06ca21"_guid, kRequest, IValue::kIid},
    {"0b2e254a-8ecf-415e-b79c-710dd87bfa3c"_guid, kBundle, IType::kIid, {u"WindowsFonts", u"WindowsШрифты"}, {kType}},
    {"0fc8d780-b16e-4a88-8ad5-dc5216877ed1"_guid, kRequest, IValue::kIid},
    {"9b0f03c1-a174-4ca9-b262-1c82d3ac94d1"_guid, kBundle, IType::kIid, {u"WindowsColors", u"WindowsЦвета"}, {kType}},
    {"123173de-95ff-4505-a672-54ef5fafdc3a"_guid, kRequest, IValue::kIid},
    {"0c658aad-04b2-4566-8693-b150b1d739d3"_guid, kBundle, IType::kIid, {u"WebColors", u"WebЦвета"}, {kType}},
    {"85d76168-7b84-4321-89cc-e04a68e81047"_guid, kRequest, IContext_::kIid},
    {"e6f51714-91cb-4dce-94fe-90ae3e3e1ad1"_guid, kBundle, IType::kIid, {u"Picture", u"Картинка"}, {kType}},
    {"a642a572-e2e8-11d4-a8fb-0050ba849130"_guid, kRequest, IPersistentObject::kIid},
    {"b426cd85-7f20-43c4-bc43-b8581181937b"_guid, kRequest, IValue::kIid},
    {"1e3f1667-0f5b-4ad2-999d-2ea46893f901"_guid, kBundle, IType::kIid, {}, {kType}},
    {"9cd510c6-abfc-11d4-9434-004095e12fc7"_guid, kRequest, IOxFontValue::kIid},
    {"9cd510c8-abfc-11d4-9434-004095e12fc7"_guid, kBundle, IType::kIid, {u"Font", u"Шрифт"}, {kType}},
    {"9cd510c5-abfc-11d4-9434-004095e12fc7"_guid, kRequest, IOxColorValue::kIid},
    {"9cd510c7-abfc-11d4-9434-004095e12fc7"_guid, kBundle, IType::kIid, {u"Color", u"Цвет"}, {kType}},
    {"f8bf90f7-1c15-4761-8a50-849adc6d2c60"_guid, kRequest, IOxLineValue::kIid},
    {"20da8ba7-aab3-445e-ae6b-6b206014abc9"_guid, kBundle, IType::kIid, {u"Line", u"Линия"}, {kType}},
    {"641fe713-e640-429a-90a9-56af40d7f41f"_guid, kRequest, IOxBorderValue::kIid},
    {"4d10ca00-111a-4d43-9c96-92cd773716de"_guid, kBundle, IType::kIid, {u"Border", u"Рамка"}, {kType}},
    {"010e2556-449e-41dd-93e2-05011baaded5"_guid, kRequest, ITypeCatalogue::kIid, {}, {ITypeCatalogue::kIid}},
    {"6a22c14b-4ba7-492b-8fcb-0fc34027d43a"_guid, kRequest, ITypeCatalogue::kIid},
    {"4218c680-bdf1-492b-8e12-c541ad6e4726"_guid, kService, ISystemPresentation::kIid},
    {"5deb0d7d-cafa-4261-91fe-42cb00b9b52d"_guid, kRequest, IOxStyleDescription::kIid},
    {"f6c8a4b0-41cf-4c0f-a221-25b0662076e7"_guid, kRequest, IOxStyle::kIid},
    {"9af9f81e-7d2c-4224-971d-71a20d4e0d29"_guid, kRequest, IOxStyle::kIid},
    {"fbcf4859-ccc5-4be7-8afe-a97d2ed1b194"_guid, kRequest, IOxStyle::kIid},
    {"86ed70b6-c095-448a-9639-12e1e330fee5"_guid, kBundle, IStandardStyleCatalogue::kIid},
    {"4eb96aa2-9296-4c42-b0f6-55dd200d73cc"_guid, kRequest, IOxPictureCol::kIid},
    {"a23e6055-c7ec-4285-8431-648376a750fd"_guid, kService, IOxPictureColService::kIid},
    {"06ef41b4-2aea-46c3-a7a3-8125ccb64b5c"_guid, kService, ILineClassRegistry::kIid},
    {"54091c34-c15d-486c-96d9-f71f15700662"_guid, kService, IBorderClassRegistry::kIid},
    {"384a5ce8-da2d-477c-8b87-ea517c61ea46"_guid, kBundle, IValue::kIid},
    {"266f6ce6-2274-4d0d-8fe6-5d2bc166049b"_guid, kBundle, IType::kIid, {}, {kType}},
    {"e937a4e9-f2ac-4318-b38e-7a90baaa3e3a"_guid, kBundle, IType::kIid, {u"FileDragMode", u"СпособПеретаскиванияФайлов"}, {kType, kEnumeration}},
    {"b5139b12-dfaf-4e9d-bf45-64321584ea13"_guid, kBundle, IValue::kIid},
    {"f4a12af0-2051-44e4-a520-57ba55623e28"_guid, kBundle, IType::kIid, {}, {kType}},
    {"0d5cac5e-9b0b-4930-81c9-c161327f52be"_guid, kBundle, IType::kIid, {u"MainClientApplicationWindowMode", u"РежимОсновногоОкнаКлиентскогоПриложения"}, {kType, kEnumeration}},
    {"6cd67cca-b736-4809-9d8f-12ab1b2b648e"_guid, kBundle, IValue::kIid},
    {"60ec6ba7-2571-4e8e-8032-e7deb0e315ca"_guid, kBundle, IType::kIid, {}, {kType}},
    {"7a0135c7-5b77-4de2-839e-25c5e63a2142"_guid, kBundle, IType::kIid, {u"SizeChangeMode", u"РежимИзмененияРазмера"}, {kType, kEnumeration}},
    {"4d245a40-0cf6-45e4-b08b-5933247740e1"_guid, kBundle, IValue::kIid},
    {"7b77166e-6877-4416-bdd7-bd31a2bc3c1b"_guid, kBundle, IType::kIid, {}, {kType}},
    {"edfba7a4-8deb-4abf-827a-4089b749c07a"_guid, kBundle, IType::kIid, {u"TextDirection", u"НаправлениеТекста"}, {kType, kEnumeration}},
    {"619dd9e1-de2c-4dcd-856c-a2b00fed4e41"_guid, kBundle, IValue::kIid},
    {"bdf28a21-747b-461d-88cd-f5e20da72205"_guid, kBundle, IType::kIid, {}, {kType}},
    {"03d986be-8b13-49cc-8b13-41b5c110fb94"_guid, kBundle, IType::kIid, {u"TextPositionRelativeToPicture", u"ПоложениеТекстаОтносительноКартинки"}, {kType, kEnumeration}},
    {"525ee677-f495-49d3-a1f9-f064d86034c8"_guid, kBundle, IValue::kIid},
    {"968ece7f-2b50-4240-a040-033642e642a5"_guid, kBundle, IType::kIid, {}, {kType}},
    {"52616226-8ccf-4d1d-a3da-827eeb4f9cf9"_guid, kBundle, IType::kIid, {u"VerticalAlign", u"ВертикальноеПоложение"}, {kType, kEnumeration}},
    {"188ba277-4bb8-4b80-be06-635bc4a68a89"_guid, kBundle, IValue::kIid},
    {"bdc13cbc-c4e9-44de-9b4b-b3d80f07a96d"_guid, kBundle, IType::kIid, {}, {kType}},
    {"43f9c095-40e8-441a-8fad-20a45798c71b"_guid, kBundle, IType::kIid, {u"HorizontalAlign", u"ГоризонтальноеПоложение"}, {kType, kEnumeration}},
    {"b6bbc140-46e2-49a3-aa28-31e894b37db1"_guid, kBundle, IValue::kIid},
    {"33210471-0a9e-408d-a6fb-873fb08c02f2"_guid, kBundle, IType::kIid, {}, {kType}},
    {"cb662655-d7c2-4f89-977b-73a7fb4aed78"_guid, kBundle, IType::kIid, {u"RepresentableDocumentBatchFileType", u"ТипФайлаПакетаОтображаемыхДокументов"}, {kType, kEnumeration}},
    {"d20103a6-bf97-4912-91f7-d954ef1a68ea"_guid, kBundle, IValue::kIid},
    {"a7697b45-29d8-477b-a106-d2ce55cd2c4f"_guid, kBundle, IType::kIid, {}, {kType}},
    {"299b9960-7d0d-4745-a0df-26c78b107093"_guid, kBundle, IType::kIid, {u"PagePlacementAlternation", u"ЧередованиеРасположенияСтраниц"}, {kType, kEnumeration}},
    {"f23b073f-5088-4644-be56-e7c90afb8d99"_guid, kBundle, IValue::kIid},
    {"e862c6a5-dbfb-4b62-84f8-db821c75e700"_guid, kBundle, IType::kIid, {}, {kType}},
    {"515ce19b-9026-4456-bead-f4357ff819ab"_guid, kBundle, IType::kIid, {u"DuplexPrintingType", u"ТипДвустороннейПечати"}, {kType, kEnumeration}},
    {"890dded4-c98a-444e-a644-23e3fc2df421"_guid, kBundle, IValue::kIid},
    {"df6aefd2-3396-4389-9d16-9c924df24557"_guid, kBundle, IType::kIid, {}, {kType}},
    {"cb4ff083-77cd-4444-b9b9-98139f954b94"_guid, kBundle, IType::kIid, {u"PrintDialogUseMode", u"РежимИспользованияДиалогаПечати"}, {kType, kEnumeration}},
    {"1b98d45f-784e-47f1-a33f-02d9c0b4a73b"_guid, kBundle, IValue::kIid},
    {"8c83bd34-b6dd-4054-8e3a-addc89dba898"_guid, kBundle, IType::kIid, {}, {kType}},
    {"16ea9312-efce-4546-9ed1-ecddc88ef3bb"_guid, kBundle, IType::kIid, {u"UseOutput", u"ИспользованиеВывода"}, {kType, kEnumeration}},
    {"4f0c1def-f830-49ca-82ef-edb163f16403"_guid, kBundle, IValue::kIid},
    {"01d0455f-a1fe-4129-9fb6-ad6f32a209c8"_guid, kBundle, IType::kIid, {}, {kType}},
    {"718a30b3-7279-4740-a75c-bb951a087880"_guid, kBundle, IType::kIid, {u"PageOrientation", u"ОриентацияСтраницы"}, {kType, kEnumeration}},
    {"dadc1965-16c5-405f-989d-cfef9f8883a6"_guid, kBundle, IValue::kIid},
    {"d4aeb551-8d2c-47bc-8731-158ec91540b1"_guid, kBundle, IType::kIid, {}, {kType}},
    {"bd7a7629-201c-4c8b-b1f5-1d621afa7472"_guid, kBundle, IType::kIid, {u"PlatformType", u"ТипПлатформы"}, {kType, kEnumeration}},
    {"94a1c63d-7b7f-433f-9924-699396a66211"_guid, kBundle, IValue::kIid},
    {"bc8a1aa2-9dcb-40b9-8b25-ae84bc1916ad"_guid, kBundle, IType::kIid, {}, {kType}},
    {"015a2824-997c-4360-9aae-4107a2c68e4b"_guid, kBundle, IType::kIid, {u"ColorDepth", u"ГлубинаЦвета"}, {kType, kEnumeration}},
    {"187cc9cc-08bd-4475-bd25-88b5da6d96a3"_guid, kBundle, IValue::kIid},
    {"0bfc7a72-6b1e-40f6-a12b-897c68b2e232"_guid, kBundle, IType::kIid, {}, {kType}},
    {"98d29f48-b189-4aa2-b5fd-ecbdb1effc7f"_guid, kBundle, IType::kIid, {u"PictureFormat", u"ФорматКартинки"}, {kType, kEnumeration}},
    {"11e6aa41-663f-11d5-a3be-0050bae0a776"_guid, kBundle, IValue::kIid},
    {"11e6aa42-663f-11d5-a3be-0050bae0a776"_guid, kBundle, IType::kIid, {}, {kType}},
    {"11e6aa40-663f-11d5-a3be-0050bae0a776"_guid, kBundle, IType::kIid, {u"PictureSize", u"РазмерКартинки"}, {kType, kEnumeration}},
    {"f9ca795e-667f-4f0a-8281-f85f8f6826d3"_guid, kBundle, IValue::kIid},
    {"97740f42-09d2-46f3-8130-5baa6aa15335"_guid, kBundle, IType::kIid, {}, {kType}},
    {"9b9170c8-87a0-4ab9-b17a-2359432d3873"_guid, kBundle, IType::kIid, {u"ControlBorderType", u"ТипРамкиЭлементаУправления"}, {kType, kEnumeration}},
    {"8f365e17-781e-463b-a81d-45129a239255"_guid, kBundle, IContext_::kIid},
    {"7fba4fde-53c3-4a90-8bf3-ed86702d01cf"_guid, kBundle, IType::kIid, {}, {kType}},
    {"e5eddbe0-bc77-4f95-b139-068c6d2f0f09"_guid, kBundle, IType::kIid, {u"BorderType", u"ВидРамки"}, {kType, kEnumeration}},
    {"2b1eada7-0104-4508-a967-f5d227e0cb0d"_guid, kBundle, IContext_::kIid},
    {"0b18e1f4-5545-4274-8eaa-8c5b18228e73"_guid, kBundle, IType::kIid, {}, {kType}},
    {"71be5c1b-80a3-4af8-a513-bcb1809976ac"_guid, kBundle, IType::kIid, {u"FontType", u"ВидШрифта"}, {kType, kEnumeration}},
    {"ca05e343-9935-4527-8f01-22a8c4868733"_guid, kBundle, IContext_::kIid},
    {"855e72ce-dcee-4213-b394-e9a86f879930"_guid, kBundle, IType::kIid, {}, {kType}},
    {"7c626d2b-6cc1-4f6c-9367-352a9da94a2e"_guid, kBundle, IType::kIid, {u"ColorType", u"ВидЦвета"}, {kType, kEnumeration}},
    {"69cf4253-8759-11d5-bf7e-0050bae2bc79"_guid, kBundle, IContext_::kIid},
    {"69cf4254-8759-11d5-bf7e-0050bae2bc79"_guid, kBundle, IType::kIid, {}, {kType}},
    {"69cf4252-8759-11d5-bf7e-0050bae2bc79"_guid, kBundle, IType::kIid, {u"Key", u"Клавиша"}, {kType, kEnumeration}},

    // functions
    {"83b2c982-5aa8-4559-8c46-a8f96e419839"_guid, kRequest, IValue::kIid},
    {"34a7bb21-a18f-4e72-aa4c-ff318ac9ed04"_guid, kBundle, IType::kIid, {u"ResultOfSearchByRegularExpression", u"РезультатПоискаПоРегулярномуВыражению"}, {kType}},
    {"8443597f-19c9-452f-abec-eef2d3ca0cb8"_guid, kRequest, IRegExpSearchResultGroup::kIid},
    {"d4b99662-ab9c-45db-8cfa-cde6f50abd19"_guid, kBundle, IType::kIid, {u"ResultOfSearchByRegularExpressionGroup", u"ГруппаРезультатаПоискаПоРегулярномуВыражению"}, {kType}},
    {"c96430ef-26d9-4b53-87c7-05036a39e73c"_guid, kBundle, IContext_::kIid, {}, {"151c4c40-37a4-48ea-990c-14b584ef8a6c"_guid}},
    {"c8805b12-cd65-45b4-a4dc-4a69a5f748d2"_guid, kBundle, IContextDef::kIid, {}, {"d751c9ca-b011-4e2c-8d8d-39652a5a6bce"_guid, "c98659e8-58d8-4c5a-8768-39025cabf144"_guid, IContextDefCacheReset::kIid, "238adc27-1b64-40fd-baa9-a734ae127e1d"_guid}},
    {"07196463-50f7-44c4-9be2-785406a7da80"_guid, kBundle, IErrorTextProvider::kIid},
    {"692be45e-09da-4328-9a57-bc5237164046"_guid, kRequest, IExceptionObject::kIid},
    {"1afc1e27-39de-46c2-9bec-565c2732a015"_guid, kBundle, IValue::kIid},
    {"eea96360-dfa3-4454-b8bf-56b2ae1a0409"_guid, kBundle, IType::kIid, {}, {kType}},
    {"26ca46d5-0a28-462e-b554-6abc7ca0230d"_guid, kBundle, IValue::kIid},
    {"5288fab1-f01f-49a7-bbc3-087a940c8bb1"_guid, kBundle, IType::kIid, {}, {kType}},
    {"98ea8e5a-b586-442b-b944-6e3447734aa7"_guid, kBundle, IType::kIid, {u"FillChecking", u"ПроверкаЗаполнения"}, {kType, kEnumeration}},
    {"cee74665-db45-45c8-8f0a-6eee561dd59a"_guid, kBundle, IValue::kIid},
    {"d872ffdc-b3cb-4807-8e93-b35c1535af8b"_guid, kBundle, IType::kIid, {}, {kType}},
    {"71ac7ce4-8c0b-4c9c-9742-64812be77016"_guid, kBundle, IType::kIid, {u"ErrorCategory", u"КатегорияОшибки"}, {kType, kEnumeration}},

    // lists
    {"4772b3b4-f4a3-49c0-a1a5-8cb5961511a3"_guid, kBundle, IType::kIid, {u"ValueList", u"СписокЗначений"}, {kType}},
    {"649e95ca-e319-4550-9bef-ee49b4740822"_guid, kRequest, IValue::kIid},
    {"c27d99e0-2f53-11d5-a3be-0050bae0a776"_guid, kBundle, IType::kIid, {u"ValueListItem", u"ЭлементСпискаЗначений"}, {kType}},
    {"1e512aab-1b41-4ef6-9375-f0137be9dd91"_guid, kRequest, IValue::kIid},
    {"f789675d-24f8-4e81-9ba2-b8d9bf8c6e04"_guid, kBundle, IValue::kIid},
    {"7ee45c6e-2b87-4cd0-bf41-b561a0bf6556"_guid, kBundle, IType::kIid, {}, {kType}},
    {"8acd280e-c29c-4543-8be7-7f78cad52c06"_guid, kBundle, IType::kIid, {u"SortDirection", u"НаправлениеСортировки"}, {kType, kEnumeration}},

    // formatted
    {"140b5ff4-37b1-4df5-b5ec-a0bfd2b94f8f"_guid, kBundle, IType::kIid, {u"FormattedString", u"ФорматированнаяСтрока"}, {kType}},
    {"fb44a283-921b-494f-9c35-4f59bbc46377"_guid, kRequest, IFormattedStringValue::kIid},

    // editor
    {"e9a4b3da-4e14-4c7d-b318-a8114d73bebd"_guid, kRequest, IRichDocument::kIid},

    // automation
    {"b3dcf1b6-3084-49ee-9db9-41b6085c3c89"_guid, kBundle, IType::kIid},
    {"cf471229-e087-46ba-bb24-abca94593b38"_guid, kService, ICOMTypeLibBuilder::kIid},
    {"31c9840c-822a-4b75-9b4d-e5f691d035f4"_guid, kRequest, IExceptionObject::kIid},
    {"61459d87-f10a-48c5-a8f0-f4fcd50b07a8"_guid, kService, ICOMTypeCache::kIid},
    {"1c69059f-bfeb-41e3-8e9b-13b9bd1fded1"_guid, kRequest, IEnumValue::kIid},
    {"4abb2b83-0307-4a84-806a-53aa9eaa8e96"_guid, kRequest, IValue::kIid},
    {"5e450ae7-6cba-40da-a0bf-6cd3c321bd04"_guid, kBundle, IType::kIid, {u"COMSafeArray"}, {kType}},
    {"baf0ffd0-369e-43dd-a173-8d3e02efd435"_guid, kBundle, IType::kIid, {u"ExternalObject", u"ВнешнийОбъект"}, {kType}},
    {"4061180c-eee5-4ee5-bfe6-021f7c0becb1"_guid, kRequest, IPersistentObject::kIid},
    {"2319dcf1-f4ee-438d-b16f-6a145d6b9422"_guid, kBundle, IType::kIid, {u"COMObject", u"COMОбъект"}},

    // host
    {"9d227505-c887-443c-9cfc-abd15f88ec46"_guid, kService, IUnsafeOperationGuard::kIid},
    {"ea556458-a4da-48aa-95ac-b914d8dc4cd2"_guid, kService, IUnsafeOperationChecker::kIid},
    {"330cdbe8-ffef-47e5-b574-38a1ba2368a6"_guid, kRequest, IExceptionObject::kIid},
    {"45df84da-1515-4592-8378-a1a9ab00d033"_guid, kRequest, IValue::kIid},
    {"f1285ac1-e3c6-4536-8f9c-b2a97889600c"_guid, kBundle, IType::kIid, {u"UnsafeOperationProtectionDescription", u"ОписаниеЗащитыОтОпасныхДействий", u"UnsafeActionProtectionDescription"}, {kType}},
    {"055964f0-7390-43d9-8520-3852dfe00c27"_guid, kRequest, IExceptionObject::kIid},
    {"154ef4a1-5965-11d4-9418-008048da11f9"_guid, kService, IProfile::kIid},
    {"fe21e2ad-66fa-494f-a751-b359801a68b6"_guid, kRequest, IProfileFolder::kIid},
    {"0864d9fb-ddf9-4462-9a6b-7bf18fd6abd5"_guid, kService, IOneTimeActionService::kIid},
    {"9cd0ca02-5bc0-11d4-9418-008048da11f9"_guid, kRequest, IProfileSrc::kIid},
    {"d141bb18-87f6-47c6-add0-4fec8609bb80"_guid, kService, IExternalResourcesMode::kIid},
    {"2f1f4384-82ca-49bb-a24a-8ca84bd67a8f"_guid, kRequest, IProcessStartCallback::kIid, {}, {IProcessStartCallback::kIid}},
    {"d517e600-543f-4355-8b81-d4689be348bf"_guid, kRequest, IExceptionObject::kIid},
    {"509892c7-8913-4382-9a83-d332a15d858d"_guid, kRequest, IServiceRunner::kIid},
    {"6023d4fe-13d8-474d-85af-e79b2cdf383f"_guid, kRequest, IServiceRunner::kIid},
    {"3a5b4c7b-4a60-461f-b231-6bf20fb46c25"_guid, kRequest, IFormatter::kIid},
    {"390fe0a2-defb-4775-b1b2-1a4f7d0d611c"_guid, kRequest, IFormatter::kIid},
    {"6930fcf4-275a-436d-aa82-b3fd0b452ead"_guid, kRequest, IFormatter::kIid},
    {"2469999d-2e4b-4a82-833b-9ff6a63dd903"_guid, kRequest, ITableColumns::kIid},
    {"19923e81-87a4-4564-aa47-a4041d613091"_guid, kRequest, IExceptionObject::kIid},
    {"9741fb5f-cad4-4cbe-a6c0-9f5d1558b221"_guid, kRequest, ICommandLine::kIid},
    {"b42eba2d-31ca-4361-adb9-ad6457ab7fa2"_guid, kBundle, IProcessWatcherFactory::kIid},
    {"cc75d250-5ca4-4fba-baba-12ebfcf59715"_guid, kBundle, IProcessList::kIid},
    {"6b46d2aa-3f8c-4e38-a2d9-4296c001f4e2"_guid, kRequest, ISockaddr::kIid},
    {"1ada4239-cac1-4c4b-8992-73931e19443e"_guid, kService, INetworkAddressService::kIid},
    {"208cdc05-ecb5-4f35-8ecd-87810f3ae037"_guid, kRequest, INetworkAdapterList::kIid},
    {"f440d038-f378-4dfe-8d1d-c5b669a83036"_guid, kRequest, IValue::kIid},
    {"d80208be-c6a4-447a-8bd4-439bf27709c9"_guid, kBundle, IType::kIid, {u"NetworkAdapterInformation", u"ИнформацияОСетевомАдаптере"}, {kType}},
    {"81029657-3fe6-4cd6-80c0-36de78fe6657"_guid, kRequest, IExceptionObject::kIid},
    {"26267db2-2498-40e1-8fe2-c661815d3129"_guid, kService, IConsoleService::kIid},
};
// clang-format on

class ClassMapTest : public testing::Test {
 protected:
  // Gives the tests the process held by process_. The reference is good for the length of a test
  // body, as the fixture object outlives it, and must not be kept in anything that lives longer.
  SCOM_Process& process() { return process_.process(); }

 private:
  // Constructed with the fixture before the test body runs and destroyed with it afterwards.
  // GoogleTest makes one fixture object per test, so a service revoked in one test is revoked in
  // that test's own TestProcess.
  TestProcess process_;
};

// Works from the table towards the process: it proves that what a row claims is registered, and
// registered just so. A class that is registered but has no row goes unnoticed here, because
// nothing asks for it; the category test looks from the other side. Service rows are checked for
// being served, but which class serves them is left to the service test.
TEST_F(ClassMapTest, EveryClassHasTheKindNamesCategoriesAndInterfaceOfItsRow) {
  for (const ClassRow& row : kClasses) {
    // Puts the class ID into the message of a failure in this iteration; without it, a failed
    // expectation would show the line but not which of the many rows was at fault. The trace
    // copies the text, so the temporary string may end with the statement, and the trace itself
    // ends with the iteration.
    SCOPED_TRACE(to_cstring(row.clsid).view());
    // This has to come before the hasClass assertion further down. The first row of the table,
    // 3a6c2188, is a service for which hasClass is expected to be false, so without the branch the
    // fatal assertion would end the test at once.
    if (row.kind == kService) {
      // A service is kept apart from the classes that can be created, and found through the process.
      EXPECT_FALSE(process().hasClass(row.clsid));
      // Looked up by interface and not by class ID. It shows that something serves the interface,
      // not that this class does: if two service rows had their class IDs swapped, both would
      // still pass at this point.
      EXPECT_THAT(process().getService(row.iid), NotNull());
      // One pointer type is enough for the different interfaces of the table, since a COM
      // interface begins with the methods of IUnknown. It is local to the branch, so nothing
      // fetched for one row is left for the next.
      InterfacePtr<IUnknown> served;
      // The second way to a service: the process answers for the interface as if it were its own.
      // The result is compared with S_OK itself, so another success code such as S_FALSE would
      // fail too.
      EXPECT_EQ(process().QueryInterface(row.iid, served.putVoid()), S_OK);
      // The remaining checks are for classes that can be created, and their first assertion would
      // fail for a service.
      continue;
    }
    // Fatal, unlike the expectations that follow, because names, categories and creation mean
    // nothing for a class the process does not know. A fatal failure leaves the whole test
    // function, so later rows are not reached and their state stays unknown until this one is put
    // right.
    ASSERT_TRUE(process().hasClass(row.clsid));
    // The category test filters by this same module name, so the two have to agree. Were a listed
    // class to come from another module, it would fail here and would also be dropped from the set
    // found there, where it would be reported as missing.
    EXPECT_EQ(process().classModule(row.clsid), "vornmod");
    // The table holds UTF-16 views and the comparison is made with WString elements, so an owned
    // copy is built for each name. A row without names gives an empty vector.
    const std::vector<WString> names(row.names.begin(), row.names.end());
    // Matches element by element, so order, spelling and number all count. With no names in the
    // row the matcher accepts an empty list alone, which means that a name added to an unnamed
    // class fails until its row has it.
    EXPECT_THAT(process().namesOfClass(row.clsid), ElementsAreArray(names));
    // A copy, because the table is constant and shared by the tests, and sorting needs something
    // it can change.
    std::vector<GUID> categories = row.categories;
    // Puts the row's categories into ascending order, the order in which the process is expected
    // to give them. The row of c8805b12 starts with d751c9ca and ends with 238adc27; under a
    // numeric comparison the sort moves the second ahead of the first, so the author of a row need
    // not care about the order.
    std::ranges::sort(categories);
    // The whole list has to match, not just contain the row's categories. This is also what
    // catches a class put into a category that no row mentions, since the category test visits the
    // listed categories alone. The process's own list is not sorted here, so its order is part of
    // what is checked.
    EXPECT_THAT(process().categoriesOfClass(row.clsid), ElementsAreArray(categories));

    // Both pointers are held until the comparison. Were the first object let go before the second
    // was made, the second could be placed at the same address, and a PerRequest class would then
    // look as if it had given one object twice.
    InterfacePtr<IUnknown> first;
    InterfacePtr<IUnknown> second;
    // Fatal because the comparison below needs real objects: two pointers left empty would compare
    // equal, and a PerBundle row would pass with nothing created. This also checks the interface
    // of the row, as it is the one asked for.
    ASSERT_TRUE(process().createInstance(row.clsid, row.iid, first.putVoid()));
    // Repeats the call with the same class and the same interface. Using one interface for both
    // matters, because pointers to two different interfaces of a single object need not be equal.
    ASSERT_TRUE(process().createInstance(row.clsid, row.iid, second.putVoid()));
    // Covers both kinds in one expectation. For a PerBundle row such as BinaryData the right side
    // is true, so the pointers must be equal; for a PerRequest row such as 1f78dcf3 it is false,
    // so they must differ. Services never get this far. The process is shared by all rows, so the
    // test asks that two calls agree with each other and not that the first one made the object.
    EXPECT_EQ(first == second, row.kind == kBundle);
  }
}

// Shows that the class of a row, and no other, is behind its interface. Class IDs are used to stop
// and start, interface IDs to look up, so a wrong pairing shows. Suppose the row of IProfile had
// the class ID of IConsoleService: the row test would pass, but here the console service would be
// stopped, IProfile would still be found, and the null check would fail.
TEST_F(ClassMapTest, EveryServiceClassServesTheInterfaceOfItsRow) {
  // Each is stopped and started again by itself, while the others run.
  for (const ClassRow& row : kClasses) {
    // The other kinds have no running service to revoke, and the assertion that follows would end
    // the test on them.
    if (row.kind != kService) continue;
    // Names the service in a failure. That matters here since the same few calls run for each
    // service, and the first fatal failure ends the loop.
    SCOPED_TRACE(to_cstring(row.clsid).view());
    // Goes by class ID alone. It is fatal because, with the service still in place, neither the
    // null check nor the new registration would tell anything.
    ASSERT_TRUE(process().revokeService(row.clsid));
    // The interface must now have no provider at all, which also rules out a second class serving
    // it. It is not fatal, so the service is registered again even when this fails and the later
    // rows still run with it present.
    EXPECT_EQ(process().getService(row.iid), nullptr);
    // Takes both IDs, as it sets up again the link that revoking by class ID removed. It has to
    // happen before the next row: the services are tested with the others running, and one left
    // out could change how those after it behave. A failure is fatal for the same reason.
    ASSERT_TRUE(process().registerService(row.clsid, row.iid));
    // Asks for a service to be there again, not for the same object as before; the restarted one
    // may be a new instance at another address.
    EXPECT_THAT(process().getService(row.iid), NotNull());
  }
}

// Compares in both directions for the categories that occur in the table. It finds a class that
// was registered in such a category without getting a row, which the row test cannot see, and a
// row whose class the process does not list under the category. The second direction also tests
// the lookup from category to classes, where the row test used the one from class to categories.
TEST_F(ClassMapTest, EachCategoryHoldsTheClassesOfItsRowsAndNoOthers) {
  // Maps a category to the IDs of its classes. The IDs are kept as text so that the differences
  // print readably in a failure, and in a std::set because that keeps them sorted and free of
  // duplicates. Both sides are turned into text by the same function, so equal IDs give equal
  // strings.
  std::map<GUID, std::set<std::string>> expected;
  // Runs over all kinds, services too. Those add nothing, as their rows have no categories; a
  // category given to one would be expected here, though the row test would never have compared
  // it.
  for (const ClassRow& row : kClasses) {
    // Adds the class once per category, and operator[] makes the empty set when a category is
    // first met. The row of SearchDirection, bee8fa9f, goes into the sets of kType and of
    // kEnumeration, and c8805b12 goes into four. The set element is built from the view within the
    // same statement, so it has its own copy before the temporary string is gone.
    for (const GUID& category : row.categories) expected[category].emplace(to_cstring(row.clsid).view());
  }
  // Visits the categories named by at least one row, so none of the expected sets is empty.
  for (const auto& [category, classes] : expected) {
    // Here the trace is the category and not a class; the classes concerned are printed by the two
    // expectations below.
    SCOPED_TRACE(to_cstring(category).view());
    // Declared inside the loop so that it starts empty for each category. Carried over, the
    // classes of one category would be reported as unlisted in the next.
    std::set<std::string> found;
    for (const GUID& clsid : process().classesOfCategory(category)) {
      // Leaves out what other modules have registered in the same category, since the table lists
      // the classes of this module alone. Without the filter those would appear as unlisted.
      if (process().classModule(clsid) == "vornmod") found.emplace(to_cstring(clsid).view());
    }
    // Two differences are taken, rather than one comparison of the sets, so that a failure prints
    // just the few IDs that are wrong. With found {A, B} and expected {B, C}, unlisted becomes {A}
    // and missing becomes {C}.
    std::vector<std::string> unlisted;
    // Needs both ranges sorted by the same order, which two sets of std::string give. The order of
    // the arguments decides the meaning: this keeps what is in found and not in the table.
    std::ranges::set_difference(found, classes, std::back_inserter(unlisted));
    // An ID here belongs to a class that is registered in the category while its row is absent or
    // lacks the category. Not fatal, so the opposite difference is still worked out and reported.
    EXPECT_THAT(unlisted, IsEmpty());
    std::vector<std::string> missing;
    // The arguments change places, which leaves what the table expects and the process did not
    // return.
    std::ranges::set_difference(classes, found, std::back_inserter(missing));
    // An ID here has a row with this category, but the process did not return it as a class of
    // this module. As this is not fatal either, the loop goes on, and one run reports all the
    // categories that differ.
    EXPECT_THAT(missing, IsEmpty());
  }
}

}  // namespace
}  // namespace vorn::test
