/*
 * Fills the picture collection of a process with the built-in pictures, so that they can be found
 * by id or by an English or Russian name. The data sits in one constant table, and
 * register_standard_pictures walks it once per call, handing each row to the collection service.
 * On the way url_of turns the row's short or full address into a URL, and the cell number decides
 * whether the picture is a piece of a shared strip or an archive of its own. No state is kept here
 * between calls, so the service has to exist in the process before the function runs.
 */
#include <iterator>
#include <string_view>

#include <vorn/base/io/failures.h>
#include <vorn/presentation/picture_collection.h>
#include <vorn/scom/instances.h>

namespace vorn {
namespace {

// One row of the table, filled by position. The two names have the same type, and so have the cell
// and other plain numbers to the eye, so a swapped pair of names would compile without complaint;
// keep the order id, English, Russian, key, address, cell, flags. The views and the key pointer
// own nothing. That holds because they refer to string literals, which live as long as the
// program; a row built from a temporary string would be left dangling.
struct StandardPicture {
  // Takes one of two forms: a GUID for most rows, or a negative number for the rows at the end of
  // the table. Some numbered pictures come in pairs that show the same cell under two ids: -1 and
  // -100 are both cell 7 of edtButtons.zip, -2 and -200 both cell 6, -7 and -700 both cell 4, -14
  // and -1400 both cell 8. The pairs differ in name, description key and flags, so neither can
  // stand in for the other.
  CompositeID id;
  // Passed to the collection next to the Russian name, so both names belong to the same id. A
  // rename here changes what the collection is told, while the id stays the same.
  std::u16string_view englishName;
  // A char16_t literal, so the Cyrillic text does not pass through a narrow code page, though the
  // source file itself must be read in the encoding it was saved in.
  std::u16string_view russianName;
  // Looked up through make_resource_text at registration, so the table holds the key and not the
  // text. Keys are not unique: DeleteListItem and Delete share one, and so do ChooseFromList and
  // ChooseValue. A key therefore can't serve to identify a row. The compiler sees only a string,
  // so a mistyped key builds like a correct one.
  const char* descriptionKey;
  /// A whole URL, or the part after the scheme.
  std::u16string_view url;
  /// The column in an archive of several pictures side by side; -1 in one of a single picture.
  int32_t cell;
  // Handed to registerPicture unchanged; nothing here tests or combines the bits. The rows use the
  // values 0, 1, 2, 3 and 6. Rows that show the same picture can differ here: AddListItem has 1
  // and CreateListItem has 2, though both are cell 0 of the list strip.
  uint32_t flags;
};

// Holds the scheme alone, without "://". The two-part URL constructor in url_of takes it in this
// form, and url_of also uses its length, 5, to find where the separator should begin. Adding the
// separator here would break both uses.
constexpr std::u16string_view kResourceScheme = u"oxres";

// The toolbar strips that most standard pictures are cells of.
constexpr std::u16string_view kListActions = u"oxres://vorn/tbglacti.zip";
// The rows give columns of this strip from 0 to 17 with gaps, for instance 3 for Replace and then
// 10 for Properties. The numbers are positions inside the archive, so inserting or moving an image
// there means changing the cells of the rows that follow it.
constexpr std::u16string_view kEditActions = u"oxres://vorn/tbgledit.zip";
// The Print row, code -13, names the same archive in the short form, "vorn/tbglfile.zip", with
// cell 5. If this strip is moved or renamed, that row has to be changed by hand as well, since it
// does not use this constant.
constexpr std::u16string_view kFileActions = u"oxres://vorn/tbglfile.zip";

// The GUIDs stay as they are: applications store them. The last registration repeats that of code -5.
const StandardPicture kStandardPictures[] = {
    {CompositeID("13e1c953-8f1b-450d-8e46-a07161cd0323"_guid), u"AddListItem", u"ДобавитьЭлементСписка",
     "IDS_PICTURE_CMDCREATEADD_DESCR", kListActions, 0, 1},
    {CompositeID("8d0afda3-f07b-41c7-a619-3b466064e0a6"_guid), u"CreateListItem", u"СоздатьЭлементСписка",
     "IDS_PICTURE_CMDCREATEADD_NEW_DESCR", kListActions, 0, 2},
    {CompositeID("e7f799a6-4a9c-4b0a-aad6-7d878e45df53"_guid), u"CloneListItem", u"СкопироватьЭлементСписка",
     "IDS_PICTURE_CMDCREATECLONE_DESCR", kListActions, 1, 0},
    {CompositeID("b668b923-36f9-4bf8-9f78-32c89059299b"_guid), u"DeleteListItem", u"УдалитьЭлементСписка",
     "IDS_PICTURE_CMDDELETELINE_DESCR", kListActions, 2, 1},
    {CompositeID("0832e48d-1e3c-4ca7-9d1e-ae3df1a8059f"_guid), u"Delete", u"Удалить", "IDS_PICTURE_CMDDELETELINE_DESCR",
     kListActions, 2, 2},
    {CompositeID("63804699-0107-490e-b8f0-b34e9bf1146d"_guid), u"ChangeListItem", u"ИзменитьЭлементСписка",
     "IDS_PICTURE_CMDOPEN_DESCR", kListActions, 3, 1},
    {CompositeID("3be6a622-ffe9-455d-a713-303fd1409a7d"_guid), u"Change", u"Изменить", "IDS_PICTURE_CMDOPEN_DESCR",
     kListActions, 3, 2},
    {CompositeID("a32d64df-ff7f-4600-9c51-2e9bafb9e196"_guid), u"SortList", u"СортироватьСписок",
     "IDS_PICTURE_CMDSORT_DESCR", kListActions, 6, 3},
    {CompositeID("7e10d294-cc54-4f00-a7a0-62df68c06b0d"_guid), u"SortListAsc", u"СортироватьСписокПоВозрастанию",
     "IDS_PICTURE_CMDSORTBYINCREASE_DESCR", kListActions, 7, 0},
    {CompositeID("762481ea-4e90-4f42-b621-02663506bbf2"_guid), u"SortListDesc", u"СортироватьСписокПоУбыванию",
     "IDS_PICTURE_CMDSORTBYDECREASE_DESCR", kListActions, 8, 0},
    {CompositeID("15998659-ecbc-435c-82e9-5758c52dbb04"_guid), u"Refresh", u"Обновить", "IDS_PICTURE_CMDREFRESH_DESCR",
     kListActions, 9, 0},
    {CompositeID("e91bd2c2-ff3e-4356-a73c-b6a50329fb2d"_guid), u"SyncContents", u"НайтиВСодержании",
     "IDS_PICTURE_CMDSYNCCONTENTS_DESCR", kListActions, 13, 0},
    {CompositeID("d1a59864-d873-4733-813f-c2aa4ecae4ea"_guid), u"FilterByCurrentValue", u"ОтборПоТекущемуЗначению",
     "IDS_PICTURE_CMDFILTERBYVALUE_DESCR", kListActions, 14, 3},
    {CompositeID("dcc5a768-1f33-4493-8070-1d0a1fa9aeda"_guid), u"ClearFilter", u"ОтключитьОтбор",
     "IDS_PICTURE_CMDCLEARFILTER_DESCR", kListActions, 16, 3},
    {CompositeID("67509587-97f3-4e7e-ba2c-69cf9fa686b2"_guid), u"Back", u"Назад", "IDS_PICTURE_CMDBACK_DESCR",
     kListActions, 17, 0},
    {CompositeID("6dc1eee8-ebd1-4323-96bd-f0249c1b65af"_guid), u"Forward", u"Вперед", "IDS_PICTURE_CMDFORWARD_DESCR",
     kListActions, 18, 0},
    {CompositeID("643485e4-75fc-4ad0-903d-7206584c67e4"_guid), u"WriteAndClose", u"ЗаписатьИЗакрыть",
     "IDS_PICTURE_CMDOK_DESCR", kListActions, 19, 0},
    {CompositeID("f9c3b8bc-247c-423d-9ab4-9ba6092dd408"_guid), u"Close", u"Закрыть", "IDS_PICTURE_CMDCLOSE_DESCR",
     kListActions, 20, 0},
    {CompositeID("1c89f51e-3bd5-4725-bdfe-c3c4e7835670"_guid), u"Write", u"Записать", "IDS_PICTURE_CMDSAVEOBJECT_DESCR",
     kListActions, 21, 0},
    {CompositeID("61839946-3121-471d-acc5-62723f4898ce"_guid), u"LevelUp", u"УровеньВверх",
     "IDS_PICTURE_CMDLEVELUP_DESCR", kListActions, 22, 0},
    {CompositeID("2a4dc5e8-b977-4c6e-8890-134433ea2a17"_guid), u"LevelDown", u"УровеньВниз",
     "IDS_PICTURE_CMDLEVELDOWN_DESCR", kListActions, 23, 0},
    {CompositeID("20fb17b6-217e-47db-ab82-49edf4750be1"_guid), u"EndEdit", u"ЗакончитьРедактирование",
     "IDS_PICTURE_CMDFINISHEDIT_DESCR", kListActions, 24, 0},
    {CompositeID("7881b49d-e67b-4f0d-a8b0-206418db45b0"_guid), u"ChooseFromList", u"ВыбратьИзСписка",
     "IDS_PICTURE_CMDCHOOSE_DESCR", kListActions, 25, 1},
    {CompositeID("d2cf7537-4adb-404f-b023-975aaa25cd66"_guid), u"ChooseValue", u"ВыбратьЗначение",
     "IDS_PICTURE_CMDCHOOSE_DESCR", kListActions, 25, 2},
    {CompositeID("9bfcdeed-ed64-47c9-908b-cfcc3c03a018"_guid), u"CloneObject", u"СкопироватьОбъект",
     "IDS_PICTURE_CMDCLONEOBJECT_DESCR", kListActions, 26, 0},
    {CompositeID("ab25b825-e5aa-4cde-b48d-5e28d542a10f"_guid), u"Previous", u"Предыдущий",
     "IDS_PICTURE_CMDPREVIOUS_DESCR", kListActions, 27, 0},
    {CompositeID("6b9f1d5b-64c6-44f9-90f8-a51080dc33cf"_guid), u"Next", u"Следующий", "IDS_PICTURE_CMDNEXT_DESCR",
     kListActions, 28, 0},
    {CompositeID("0bc3bbb3-8c02-4cc7-8a58-4eed91b10005"_guid), u"Reread", u"Перечитать",
     "IDS_PICTURE_CMDREADOBJECT_DESCR", kListActions, 29, 0},
    {CompositeID("9690985a-e04a-44db-bdac-527894d3fca2"_guid), u"ListSettings", u"НастройкаСписка",
     "IDS_PICTURE_CMDCUSTOMIZELIST_DESCR", kListActions, 31, 3},
    {CompositeID("7c1cc4e0-c57b-4644-b810-8743b37e84d9"_guid), u"CustomizeList", u"НастроитьСписок",
     "IDS_PICTURE_UNIVERSALLISTSETUPDATA_DESCR", kListActions, 48, 0},
    {CompositeID("78967a54-0828-490e-93c3-55b8fc6f5e4c"_guid), u"ChooseTopLevel", u"ВыбратьВерхнийУровень",
     "IDS_PICTURE_CMDCHOOSETOPLEVEL_DESCR", kListActions, 32, 3},
    {CompositeID("637b8d91-5cab-4903-b9e3-fd9a262a8ec5"_guid), u"OutputList", u"ВывестиСписок",
     "IDS_PICTURE_CMDPRINTLIST_DESCR", kListActions, 33, 0},
    {CompositeID("5acfd118-2c9a-4a0d-aa25-fbdfe50d373d"_guid), u"FindInList", u"НайтиВСписке",
     "IDS_PICTURE_CMDFINDINLIST_DESCR", kListActions, 34, 3},
    {CompositeID("8480b7b0-5805-40ca-82a0-2a2794430580"_guid), u"ShowInList", u"ПоказатьВСписке",
     "IDS_PICTURE_CMDSHOWINLIST_DESCR", u"oxres://zelmod/ShowInList.zip", -1, 2},
    {CompositeID("6636b234-4141-4299-9ecc-bdbaab9e1145"_guid), u"DataHistory", u"ИсторияДанных",
     "IDS_PICTURE_CMDCHANGEHISTORY_DESCR", u"oxres://zelmod/ChangeHistory.zip", -1, 2},
    {CompositeID("ac2d966a-f245-4ab8-9bea-0c6bfb49c841"_guid), u"History", u"История",
     "IDS_PICTURE_HISTORYSEARCH_DESCR", u"oxres://vorn/history.zip", -1, 0},
    {CompositeID("b784ce6d-cb54-454b-86d2-f64173333914"_guid), u"Find", u"Найти", "IDS_PICTURE_CMDFIND_DESCR",
     kEditActions, 0, 0},
    {CompositeID("1b769baa-9aba-4638-b202-610ada893c51"_guid), u"FindNext", u"НайтиСледующий",
     "IDS_PICTURE_CMDFINDFORWARD_DESCR", kEditActions, 1, 0},
    {CompositeID("a7f40d7c-920b-487a-9c89-882e250f23b1"_guid), u"FindPrevious", u"НайтиПредыдущий",
     "IDS_PICTURE_CMDFINDBACK_DESCR", kEditActions, 2, 0},
    {CompositeID("e11349be-0203-4031-9716-1b840e44898e"_guid), u"Replace", u"Заменить", "IDS_PICTURE_CMDREPLACE_DESCR",
     kEditActions, 3, 0},
    {CompositeID("4318fa76-2877-4b93-8168-dd5b3a0a4445"_guid), u"OpenFile", u"ОткрытьФайл",
     "IDS_PICTURE_CMDFILEOPEN_DESCR", kFileActions, 1, 0},
    {CompositeID("d1cc3628-2a1e-476d-8025-7b113fd3fbe5"_guid), u"SaveFile", u"СохранитьФайл",
     "IDS_PICTURE_CMDFILESAVE_DESCR", kFileActions, 3, 0},
    {CompositeID("166cb5b3-fa7a-426c-b13c-e6c4fdae6cea"_guid), u"PrintImmediately", u"ПечатьСразу",
     "IDS_PICTURE_CMDPRINTDIRECT_DESCR", kFileActions, 6, 0},
    {CompositeID("b7c81c62-d6ad-4eae-9cea-0e203182db67"_guid), u"FormHelp", u"СправкаФормы", "IDS_PICTURE_FORMHELP",
     u"oxres://vorn/tbglhelp_new.zip", -1, 0},
    {CompositeID("08c1fba6-39ed-410b-b23b-c8ee5a700fb6"_guid), u"Properties", u"Свойства",
     "IDS_PICTURE_PROPERTIES_DESCR", kEditActions, 10, 0},
    {CompositeID("9f3b0466-0b16-4644-b634-3d46da69840b"_guid), u"CancelSearch", u"ОтменитьПоиск",
     "IDS_PICTURE_FINDVLISTCANCEL_DESCR", kEditActions, 13, 0},
    {CompositeID("36fe1fa8-1193-4296-899e-c81e8099c76e"_guid), u"CollapseAll", u"СвернутьВсе",
     "IDS_PICTURE_COLLAPSEALLGROUPS_DESCR", kEditActions, 15, 0},
    {CompositeID("b8d182c7-9531-43c3-861b-5f13d2639455"_guid), u"ExpandAll", u"РазвернутьВсе",
     "IDS_PICTURE_EXPANDALLGROUPS_DESCR", kEditActions, 16, 0},
    {CompositeID("28ef44ad-41ca-4703-a81d-994704230df8"_guid), u"GetURL", u"ПолучитьНавигационнуюСсылку",
     "IDS_PICTURE_GETURL_DESCR", u"oxres://zelmod/_link.zip", -1, 0},
    {CompositeID("90764881-1a51-44b3-80fd-07bc5db57a66"_guid), u"GotoURL", u"ПерейтиПоНавигационнойСсылке",
     "IDS_PICTURE_GOTOURL_DESCR", u"oxres://zelmod/_linkArrow.zip", -1, 0},
    {CompositeID("e9d68d7c-e308-4c68-80fc-d633eb8cb2e0"_guid), u"AddToFavorites", u"ДобавитьВИзбранное",
     "IDS_PICTURE_ADDTOFAVORITESCOMMAND_DESCR", u"oxres://vorn/AddToFavoritesCommand.zip", -1, 0},
    {CompositeID("ee84e3e3-426c-4505-8454-3160e615c21e"_guid), u"ListViewModeList", u"РежимПросмотраСпискаСписок",
     "IDS_PICTURE_LOGFORMTABLEREPRESENTATIONMODELIST_DESCR", kListActions, 41, 0},
    {CompositeID("dc1f6230-0c9f-4bbf-a676-90d765398cd3"_guid), u"ListViewModeHierarchicalList",
     u"РежимПросмотраСпискаИерархическийСписок", "IDS_PICTURE_LOGFORMTABLEREPRESENTATIONMODEHIERARHICLIST_DESCR",
     kListActions, 42, 0},
    {CompositeID("8b2c89b3-d849-4dcd-bc8c-d12aa02efbe6"_guid), u"ListViewModeTree", u"РежимПросмотраСпискаДерево",
     "IDS_PICTURE_LOGFORMTABLEREPRESENTATIONMODETREE_DESCR", kListActions, 43, 0},
    {CompositeID("9de7ea81-eb22-45f0-964e-85f358531b50"_guid), u"CustomizeForm", u"ИзменитьФорму",
     "IDS_PICTURE_LOGFORMMAINELEMENTCUSTOMIZECOMMAND_DESCR", u"oxres://vorn/lf.zip", 43, 0},
    {CompositeID("d6cb0155-0ca8-4b0f-9443-7529a1525e77"_guid), u"Char", u"Символ", "IDS_PICTURE_CHAR_DESCR",
     u"oxres://vorn/omega.zip", -1, 0},
    {CompositeID("94b40614-14ed-46b0-9ef4-587d934540f4"_guid), u"SearchControl", u"УправлениеПоиском",
     "IDS_PICTURE_SEARCHCONTROL_DESCR", kEditActions, 17, 0},
    {CompositeID("e1965886-3696-4e6d-a083-9116fa5fa486"_guid), u"Conversations", u"Обсуждения",
     "IDS_PICTURE_CONVERSATIONS_DESCR", u"oxres://zelmod/_bubbleDouble.zip", -1, 0},
    {CompositeID("213c1594-b02c-448e-9e05-686b2603479d"_guid), u"Notifications", u"Оповещения",
     "IDS_PICTURE_NOTIFICATIONS_DESCR", u"oxres://zelmod/_notify.zip", -1, 0},
    {CompositeID("ea46a4b4-fcc7-4744-a6ed-ef26cd169f94"_guid), u"DialogExclamation", u"ДиалогВосклицание",
     "IDS_PICTURE_WARNING_DESCR", u"oxres://zelmod/_messageExlaim.zip", -1, 0},
    {CompositeID("0211e12b-2b8a-4499-a562-04f85a5dc693"_guid), u"DialogInformation", u"ДиалогИнформация",
     "IDS_PICTURE_INFORMATION_DESCR", u"oxres://zelmod/_messageInform.zip", -1, 0},
    {CompositeID("cf33f612-2e87-4bee-98b2-8cc759993a80"_guid), u"DialogQuestion", u"ДиалогВопрос",
     "IDS_PICTURE_QUESTION_DESCR", u"oxres://zelmod/_messageQuest.zip", -1, 0},
    {CompositeID("d54dd73d-2cfd-488a-92d0-006dc788c9e7"_guid), u"DialogStop", u"ДиалогСтоп", "IDS_PICTURE_ERROR_DESCR",
     u"oxres://zelmod/_messageStop.zip", -1, 0},
    {CompositeID("eab0f778-efc0-4de7-aea6-9e66164bcb1c"_guid), u"Zoom", u"ИзменитьМасштаб", "IDS_PICTURE_ZOOM_DESCR",
     u"oxres://zelmod/_searchPlus.zip", -1, 0},
    {CompositeID("36b0fb81-fcc5-46b2-9929-936b30f22e96"_guid), u"Parameters", u"Параметры",
     "IDS_PICTURE_PARAMETERS_DESCR", u"oxres://zelmod/_parameters.zip", -1, 0},
    {CompositeID("6f57800e-edde-483e-bb91-93c0de119aa2"_guid), u"Information", u"Информация",
     "IDS_PICTURE_INFORMATION_NEW_DESCR", u"oxres://zelmod/_about.zip", -1, 0},
    {CompositeID("89259cdc-ac4c-4a17-a7ce-bb8d2864f313"_guid), u"FunctionMenuCommand", u"КомандаМенюФункций",
     "IDS_PICTURE_FUNCTIONMENUCOMMAND_DESCR", u"oxres://zelmod/_moreThemes.zip", -1, 0},
    {CompositeID("aad22eea-646b-4c2c-96f8-eec8d38855ba"_guid), u"Favorites", u"Избранное",
     "IDS_PICTURE_FAVORITES_DESCR", u"oxres://zelmod/_favorite.zip", -1, 0},
    {CompositeID("5a3d0e35-5cf2-4325-88e0-b1fa3c1705e5"_guid), u"Setting", u"Настройка", "IDS_PICTURE_SETTING_DESCR",
     u"oxres://zelmod/_settings.zip", -1, 0},
    {CompositeID("dd145f2a-9bd6-41f5-960a-656627aa7867"_guid), u"MessagingServiceUser", u"ПользовательСервисаСообщений",
     "IDS_PICTURE_MESSAGINGSERVICEUSER_DESCR", u"oxres://zelmod/_user.zip", -1, 0},
    {CompositeID("ec0c7697-5f4a-442c-9f56-96239a3cde45"_guid), u"DataSearch", u"ПоискДанных",
     "IDS_PICTURE_SEARCHFORDATA_DESCR", u"oxres://zelmod/_search.zip", -1, 0},
    {CompositeID("72197308-20a4-43c5-bdbe-333c40f08471"_guid), u"GotoExternalURL",
     u"ПерейтиПоВнешнейНавигационнойСсылке", "IDS_PICTURE_GOTOEXTERNALNAVIGATIONLINK_DESCR",
     u"oxres://zelmod/_globeArrow.zip", -1, 0},
    {CompositeID("97c5a6d5-47ed-43f9-8c8c-10e9903c23d2"_guid), u"Calendar", u"Календарь", "IDS_PIC_COL_CALENDAR_3",
     u"oxres://zelmod/_calendar.zip", -1, 0},
    {CompositeID("fada8a16-8b14-4151-87a9-775099f37832"_guid), u"Calculator", u"Калькулятор", "IDS_PIC_COL_CALC_3",
     u"oxres://zelmod/_calculate.zip", -1, 0},
    {CompositeID("6ecee038-9722-4d80-bb91-7ee7046ec4c7"_guid), u"Help", u"Справка", "IDS_PICTURE_CMDHELP_DESCR",
     u"oxres://zelmod/_help.zip", -1, 0},
    {CompositeID("713ab39b-faf8-4493-b7f9-48f3c2faac18"_guid), u"OpenFromMainServer", u"ОткрытьСОсновногоСервера",
     "IDS_PICTURE_OPENFROMMAINSERVER_DESCR", u"oxres://zelmod/openAtServer.zip", 0, 0},
    {CompositeID("b52d41de-a141-477a-b027-be75bf29e03d"_guid), u"OpenFromStandaloneServer",
     u"ОткрытьСАвтономногоСервера", "IDS_PICTURE_OPENFROMSTANDALONESERVER_DESCR", u"oxres://zelmod/openAtServer.zip", 1,
     0},
    {CompositeID("9edc16c5-2879-4be4-9fe1-69fd0fefe64c"_guid), u"ShowPassword", u"ПоказатьПароль",
     "IDS_PICTURE_EYEOPEN_DESCR", u"oxres://vorn/_eyeOpen.zip", -1, 0},
    {CompositeID("9a92609b-8bc6-421d-8fa8-4dc1e4cc00d5"_guid), u"HidePassword", u"СкрытьПароль",
     "IDS_PICTURE_EYECLOSE_DESCR", u"oxres://vorn/_eyeClose.zip", -1, 0},
    {CompositeID(-1), u"InputFieldSelect", u"ПолеВводаВыбрать", "IDS_PIC_COL_INPUTFIELDSELECT", u"vorn/edtButtons.zip",
     7, 0},
    {CompositeID(-100), u"Select", u"Выбрать", "IDS_PIC_COL_SELECT_3", u"vorn/edtButtons.zip", 7, 6},
    {CompositeID(-2), u"InputFieldClear", u"ПолеВводаОчистить", "IDS_PIC_COL_INPUTFIELDCLEAR", u"vorn/edtButtons.zip",
     6, 0},
    {CompositeID(-200), u"Clear", u"Очистить", "IDS_PIC_COL_CLEAR_3", u"vorn/edtButtons.zip", 6, 6},
    {CompositeID(-3), u"MoveUp", u"ПереместитьВверх", "IDS_PIC_COL_MOVEUP_3", u"vorn/moveup.zip", -1, 0},
    {CompositeID(-4), u"MoveDown", u"ПереместитьВниз", "IDS_PIC_COL_MOVEDOWN_3", u"vorn/movedown.zip", -1, 0},
    {CompositeID(-5), u"InputFieldCalendar", u"ПолеВводаКалендарь", "IDS_PIC_COL_INPUTFIELDCALENDAR",
     u"vorn/edtButtons.zip", 1, 0},
    {CompositeID(-6), u"InputFieldCalculator", u"ПолеВводаКалькулятор", "IDS_PIC_COL_INPUTFIELDCALC",
     u"vorn/edtButtons.zip", 0, 0},
    {CompositeID(-7), u"InputFieldOpen", u"ПолеВводаОткрыть", "IDS_PIC_COL_INPUTFIELDOPEN", u"vorn/edtButtons.zip", 4,
     0},
    {CompositeID(-700), u"Magnifier", u"Лупа", "IDS_PIC_COL_MAGNIFIER_3", u"vorn/edtButtons.zip", 4, 6},
    {CompositeID(-8), u"MoveLeft", u"ПереместитьВлево", "IDS_PIC_COL_MOVELEFT_3", u"vorn/moveleft.zip", -1, 0},
    {CompositeID(-9), u"MoveRight", u"ПереместитьВправо", "IDS_PIC_COL_MOVERIGHT_3", u"vorn/moveright.zip", -1, 0},
    {CompositeID(-10), u"CheckAll", u"УстановитьФлажки", "IDS_PIC_COL_CHECKED_3", u"vorn/checked.zip", -1, 0},
    {CompositeID(-11), u"UncheckAll", u"СнятьФлажки", "IDS_PIC_COL_UNCHECKED_3", u"vorn/unchecked.zip", -1, 0},
    {CompositeID(-12), u"GrayedAll", u"ЗатенитьФлажки", "IDS_PIC_COL_DISCHECKED_3", u"vorn/discheck.zip", -1, 0},
    {CompositeID(-13), u"Print", u"Печать", "IDS_PIC_COL_PRINTER_3", u"vorn/tbglfile.zip", 5, 0},
    {CompositeID(-14), u"InputFieldChooseType", u"ПолеВводаВыбратьТип", "IDS_PIC_COL_INPUTFIELDCHOOSETYPE",
     u"vorn/edtButtons.zip", 8, 0},
    {CompositeID(-1400), u"ChooseType", u"ВыбратьТип", "IDS_PIC_COL_TYPECHOICE", u"vorn/edtButtons.zip", 8, 6},
    {CompositeID(-15), u"ZoomOut", u"УменьшитьМасштаб", "IDS_PIC_COL_ZOOMOUT", u"vorn/zoom.zip", 1, 0},
    {CompositeID(-16), u"ZoomIn", u"УвеличитьМасштаб", "IDS_PIC_COL_ZOOMIN", u"vorn/zoom.zip", 0, 0},
    {CompositeID(-5), u"InputFieldCalendar", u"ПолеВводаКалендарь", "IDS_PIC_COL_INPUTFIELDCALENDAR",
     u"vorn/edtButtons.zip", 1, 0},
};

// Accepts both spellings found in the table and decides by the text of the address, not by the
// kind of id. In the table the GUID rows carry whole addresses and the numbered rows the short
// form, but a new row may use either form with either id.
URL url_of(const StandardPicture& picture) {
  const bool whole =
      picture.url.starts_with(kResourceScheme) && picture.url.substr(kResourceScheme.size()).starts_with(u"://");
  // A whole address is parsed as it stands. A short one gets the scheme as a separate part, so
  // "vorn/zoom.zip" is joined to "oxres" by the URL class and not by string concatenation here.
  // Giving a whole address to the second form would name the scheme twice.
  return whole ? URL(WString(picture.url)) : URL(kResourceScheme, picture.url);
}

}  // namespace

// Meant to run once for a process, during its setup. There is no guard against a second call: each
// call sends the complete table again. There is no rollback either, so if an exception leaves the
// loop, the rows before it have already been handed over.
void register_standard_pictures(SCOM_Process& process) {
  // The service is looked up in the process passed in, so different processes can be given the
  // pictures separately. The pointer is used only within this call and is neither stored nor
  // released here.
  IOxPictureColService* collection = get_service<IOxPictureColService>(&process);
  // The check comes before the loop, so a process without the collection service gets an exception
  // and no partly registered set. Going on without it would mean a call through a null pointer on
  // the first row.
  if (!collection) throw_illegal_state();
  // Rows go out in table order and without any check for ids already sent, so a repeated id
  // reaches the collection as often as it stands in the table. Each row is taken by reference,
  // which avoids copying it.
  for (const StandardPicture& picture : kStandardPictures) {
    // Zero counts as a cell, since it is the first column of a strip; AddListItem and Find use it.
    // Testing the number for truth instead of comparing it would turn those pictures into
    // whole-archive ones, and would treat -1 as a column.
    const bool hasCell = picture.cell >= 0;
    // The cell flag and the point must agree, which is why both come from hasCell. SortList, with
    // cell 6, is sent as true with the point {6, 0}: the column is an index, not a pixel offset,
    // and the row is 0 because the strips have a single row. History, with cell -1, is sent as
    // false with kEmptyPoint. The true and kLastPixel arguments are the same for all pictures, so
    // a picture that needs other values there would need new fields in the table.
    collection->registerPicture(picture.id, WString(picture.englishName), WString(picture.russianName),
                                make_resource_text(picture.descriptionKey), url_of(picture), hasCell,
                                hasCell ? Point{picture.cell, 0} : kEmptyPoint, true, kLastPixel, picture.flags);
  }
}

}  // namespace vorn
