/*
 * Pins the stored form of the save data down to the byte and follows it through encryption, files
 * and loading. Serialize turns a container into bytes, EncodeSave adds AES when a key is given,
 * and DecodeSave goes back and reports a status that tells missing, absent, unreadable and loaded
 * content apart. Further tests cover default values, settings written with fewer or more member
 * slots, and the rules for scores and counters. A failure in the byte tests means that files
 * already on players' disks may no longer load as before.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "foundation/core/TimeUtil.h"
#include "foundation/platform/PlatformServices.h"
#include "foundation/save/SaveCodec.h"
#include "foundation/save/SaveController_Standalone.h"
#include "foundation/save/SaveFile.h"
#include "foundation/save/SaveManager.h"
#include "shell/save/ProgressSaveData.h"
#include "shell/save/SaveDataContainer.h"
#include "shell/save/SaveEncryption.h"
#include "tests/foundation/save/FrameTasks.h"
#include "tests/foundation/save/LogCapture.h"

namespace qz::save {
namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& out, std::initializer_list<uint8_t> bytes) {
    out.insert(out.end(), bytes);
}
void AppendText(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}
void AppendInt64(Bytes& out, int64_t value) {
    // Writes the lowest byte first, so 0x0102 becomes 02 01 followed by six zeros. The cast to
    // unsigned keeps the shift free of the sign for dates whose top bit is set.
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

// Format picks a generated name, the device's language and a date based on the clock. These three
// are overwritten so that the serialized bytes are the same on every run.
SaveDataContainer DefaultsOfTheExample(int64_t date) {
    SaveDataContainer data;
    data.Format();
    data.settings->playerName = "NAME_01234";
    data.settings->language = 22;
    data.settings->lastReceive = date;
    return data;
}

TEST(SaveDataTest, DefaultDataHasTheDocumentedBytes) {
    // The date goes through the local form, whose value may depend on the machine's time zone. It
    // is therefore computed here and appended to the expected bytes instead of being written as a
    // literal.
    const int64_t date = TimeUtil::ToLocalDateBinary(638'400'000'000'000'000);
    Bytes settings = {0x10, 0x01, 0x01, 0x01, 0x04, 0x04, 0x12, 0x04, 0x08, 0x04, 0x04, 0x01, 0x00, 0x12,
                      0x01, 0x04, 0x04, 0x01, 0x01, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x16, 0x00, 0x00, 0x00};
    Append(settings, {0xF5, 0xFF, 0xFF, 0xFF, 0x0A, 0x00, 0x00, 0x00});
    AppendText(settings, "NAME_01234");
    Append(settings, {0xFF, 0xFF, 0xFF, 0xFF});
    AppendInt64(settings, date);
    Append(settings, {0x00, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x00});
    Append(settings, {0xF5, 0xFF, 0xFF, 0xFF, 0x0A, 0x00, 0x00, 0x00});
    AppendText(settings, "builtin/00");
    Append(settings, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    // Checked separately from the total so that a slip in the hand-written bytes is reported here
    // and not as a mismatch in the serializer.
    ASSERT_EQ(settings.size(), 94u);

    Bytes records = {0x04, 0x04, 0x04, 0x08, 0x04, 0x00, 0x00, 0x00, 0x00};
    // Nine bytes are written out and sixteen zeros fill the part up to 25.
    records.resize(25, 0x00);

    // The two numbers after the count of parts are their sizes: 0x5E is 94 for the settings and
    // 0x19 is 25 for the records. With these 3 bytes in front the total is 3 + 94 + 25 = 122.
    Bytes expected = {0x02, 0x5E, 0x19};
    expected.insert(expected.end(), settings.begin(), settings.end());
    expected.insert(expected.end(), records.begin(), records.end());
    ASSERT_EQ(expected.size(), 122u);

    EXPECT_EQ(Serialize(DefaultsOfTheExample(date)), expected);
}

// The store writes exactly these bytes to the file, and encrypted with the default settings their
// AES form; what it reads back is the same data.
TEST(SaveDataTest, TheSaveFileHoldsTheDocumentedBytes) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs that happen side by side out of each other's
    // folder. What an earlier process with the same id may have left is removed first.
    fs::path folder = fs::temp_directory_path() / fmt::format("korvamel-savedata-{}", ::getpid());
    fs::remove_all(folder);
    SaveManager store;
    store.Initialize("Korvamelo", "User", std::make_shared<SaveController_Standalone>(folder));

    auto data = std::make_shared<SaveDataContainer>(DefaultsOfTheExample(TimeUtil::ToLocalDateBinary(0)));
    Bytes plain = Serialize(*data);
    ASSERT_EQ(plain.size(), 122u);
    // An empty key means no encryption, so the file must equal the serialized bytes exactly.
    testing::Await(store.SaveAsync(data, "", ""));
    EXPECT_EQ(ReadFileContent(folder / "User.sav"), plain);

    SaveEncryption encryption;
    testing::Await(store.SaveAsync(data, encryption.key, encryption.iv));
    // The second save replaces the first under the same name. The comparison works because the
    // same key, iv and content give the same cipher bytes each time.
    EXPECT_EQ(ReadFileContent(folder / "User.sav"), EncryptAes(plain, encryption.key, encryption.iv));
    std::shared_ptr<SaveDataContainer> back =
        testing::Await(store.LoadAsync<SaveDataContainer>(encryption.key, encryption.iv));
    ASSERT_TRUE(back);
    // Comparing the serialized forms covers every stored member at once, without listing them.
    EXPECT_EQ(Serialize(*back), plain);
    fs::remove_all(folder);
}

TEST(SaveDataTest, FormatGivesTheDefaultsOfAFirstStart) {
    ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
    // Has to exist before Format is called, because the line with the generated player name is
    // logged there.
    testing::LogCapture log;
    SettingsSaveData settings;
    settings.Format();
    EXPECT_TRUE(settings.isEnableFreeModeText);
    EXPECT_TRUE(settings.isEnableEatSound);
    EXPECT_FALSE(settings.isEnableFreeModeNotBurn);
    EXPECT_EQ(settings.soundVolumeCoef, 1.0f);
    EXPECT_EQ(settings.language, 40);
    EXPECT_EQ(settings.targetFramerate, 60);
    EXPECT_FALSE(settings.isVSyncOff);
    EXPECT_EQ(settings.avatarId, "builtin/00");
    // A new record has no id at all, which differs from an empty one. The round trip test below
    // keeps the two apart.
    EXPECT_EQ(settings.uuid, std::nullopt);
    EXPECT_EQ(settings.chopStickId, 0);
    ASSERT_TRUE(settings.playerName);
    EXPECT_TRUE(SettingsSaveData::IsGeneratedDefaultName(*settings.playerName)) << *settings.playerName;
    EXPECT_TRUE(log.Has(engine::LogLevel::Info, "PlayerName = " + *settings.playerName));

    int64_t dayAgo = TimeUtil::UtcTicks() - TimeUtil::TicksPerDay;
    // The top two bits of the stored date are a tag beside the ticks. The cast makes the shift
    // bring in zeros: a tag of binary 10 reads as 2, while a signed shift would give -2. The ticks
    // themselves are read with TicksOfDateBinary, which removes the tag.
    EXPECT_EQ(static_cast<uint64_t>(settings.lastReceive) >> 62, 2u);
    // The clock moves on between Format and this comparison, so a difference of up to a minute is
    // allowed instead of demanding equality.
    EXPECT_LT(std::llabs(TimeUtil::TicksOfDateBinary(settings.lastReceive) - dayAgo),
              60 * TimeUtil::TicksPerSecond);
    EXPECT_EQ(settings.lastReceive_Result, settings.lastReceive);

    // A region of TW selects 41, a bare "zh" 40, and a locale without a language of its own, such
    // as de_DE or C, ends at 10.
    const std::pair<const char*, int> languages[] = {
        {"ja_JP.UTF-8", 22}, {"zh_TW", 41}, {"zh", 40}, {"de_DE", 10}, {"C", 10}};
    for (auto [locale, language] : languages) {
        ::setenv("LC_ALL", locale, 1);
        // The variable changes in every round, so the language must be read from the environment
        // on each call and not remembered from the first.
        EXPECT_EQ(SettingsSaveData::LanguageFromDevice(), language) << locale;
    }
}

TEST(SaveDataTest, GeneratedNamesAreRecognised) {
    // A generated name is NAME_ in plain capitals followed by exactly five digits. Four or six
    // digits, small letters, a letter among the digits and a full-width N are all refused, so a
    // name the player typed is unlikely to be taken for a generated one.
    const std::pair<std::string_view, bool> cases[] = {
        {"NAME_00000", true},  {"NAME_99998", true},  {"NAME_1234", false}, {"NAME_123456", false},
        {"name_12345", false}, {"NAME_12a45", false}, {"", false},          {"ＮAME_12345", false},
    };
    for (auto [name, generated] : cases)
        EXPECT_EQ(SettingsSaveData::IsGeneratedDefaultName(name), generated) << name;
}

TEST(SaveDataTest, RoundTripKeepsEveryMember) {
    SaveDataContainer data;
    data.Format();
    SettingsSaveData& s = *data.settings;
    // This member is not stored. The odd value 12345 makes sure that a loaded record shows its own
    // default and not something carried over.
    s.lastReceive_Result = 12345;
    s.isEnableFreeModeText = false;
    s.isEnableFreeModeNotBurn = true;
    s.soundVolumeCoef = 0.3f;
    s.language = 41;
    s.playerName = "焼き肉マスター";
    // Empty on purpose, because the format must keep an empty string apart from an absent one.
    s.uuid = "";
    s.chopStickId = 12;
    s.targetFramerate = -1;
    s.isVSyncOff = true;
    s.avatarId = "builtin/03";
    s.isVRLeftHanded = true;
    s.vrTableHeightOffset = -0.05f;
    s.vrTableDepthOffset = 0.1f;
    data.record->highScores = TextIntMap{{"m_1", 5000}, {"m_2", 61234}};
    data.record->start_count = 49;
    data.record->meat_total = std::numeric_limits<int64_t>::max();
    data.record->world_meat_pending = 17;

    std::optional<SaveDataContainer> back = Deserialize<SaveDataContainer>(Serialize(data));
    ASSERT_TRUE(back && back->settings && back->record);
    const SettingsSaveData& b = *back->settings;
    EXPECT_EQ(b.isEnableFreeModeText, false);
    EXPECT_EQ(b.isEnableEatSound, true);
    EXPECT_EQ(b.isEnableFreeModeNotBurn, true);
    // Exact comparison is right for these floats, since they are stored as their bits and not
    // converted to text.
    EXPECT_EQ(b.soundVolumeCoef, 0.3f);
    EXPECT_EQ(b.language, 41);
    EXPECT_EQ(b.playerName, "焼き肉マスター");
    EXPECT_EQ(b.uuid, std::string());  // empty, not absent
    EXPECT_EQ(b.lastReceive, s.lastReceive);
    EXPECT_EQ(b.chopStickId, 12);
    EXPECT_EQ(b.targetFramerate, -1);
    EXPECT_EQ(b.isVSyncOff, true);
    EXPECT_EQ(b.avatarId, "builtin/03");
    EXPECT_EQ(b.isVRLeftHanded, true);
    EXPECT_EQ(b.vrTableHeightOffset, -0.05f);
    EXPECT_EQ(b.vrTableDepthOffset, 0.1f);
    // Not saved: a loaded record has the default of a day ago.
    EXPECT_LT(std::llabs(TimeUtil::TicksOfDateBinary(b.lastReceive_Result) -
                         TimeUtil::TicksOfDateBinary(SettingsSaveData::DayAgo())),
              60 * TimeUtil::TicksPerSecond);
    EXPECT_EQ(back->record->highScores, data.record->highScores);
    EXPECT_EQ(back->record->start_count, 49);
    EXPECT_EQ(back->record->meat_total, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(back->record->world_meat_pending, 17);
}

// Settings written as a version with `slots` member slots would write them: the slots both versions know
// as today, later ones holding `extraValue`, and slot 11 holding bytes when `fillSlot11`.
Bytes SettingsWithSlots(int slots, const Bytes& extraValue = {}, bool fillSlot11 = false) {
    SettingsSaveData settings;
    settings.Format();
    settings.isVRLeftHanded = true;
    settings.vrTableHeightOffset = 0.5f;
    // The settings are first written in today's layout and then copied slot by slot into a record
    // with the wanted number of slots. The copied slots are thus the real encoding and not one
    // made up by the test.
    RecordWriter today(SettingsSaveData::SlotCount);
    settings.WriteTo(today);
    RecordWriter other(slots);
    // Copies the slots both layouts have. With 13 these are slots 0 to 12, and the later ones,
    // which hold the VR values, are left out; with 18 all of today's slots are copied and the last
    // loop adds the two extra ones.
    for (int i = 0; i < std::min(slots, SettingsSaveData::SlotCount); ++i)
        other.Slot(i).WriteBytes(today.Slot(i).Bytes());
    // Slot 11 carries nothing today. The three bytes check that a reader skips by the recorded
    // length, as otherwise slot 12, the avatar id, would be read from the wrong place.
    if (fillSlot11) other.Slot(11).WriteBytes(Bytes{1, 2, 3});
    for (int i = SettingsSaveData::SlotCount; i < slots; ++i) other.Slot(i).WriteBytes(extraValue);
    BinaryWriter out;
    other.WriteTo(out);
    return out.Take();
}

TEST(SaveDataTest, SettingsFromOtherVersionsDecode) {
    // The helper sets left-handed to true and the height to 0.5, but 13 slots end before both. The
    // reader must give the defaults false and 0 and still take the avatar id from slot 12.
    std::optional<SettingsSaveData> older = Deserialize<SettingsSaveData>(SettingsWithSlots(13));
    ASSERT_TRUE(older);
    EXPECT_EQ(older->avatarId, "builtin/00");
    EXPECT_FALSE(older->isVRLeftHanded);
    EXPECT_EQ(older->vrTableHeightOffset, 0.0f);
    EXPECT_EQ(older->vrTableDepthOffset, 0.0f);

    std::optional<SettingsSaveData> newer =
        Deserialize<SettingsSaveData>(SettingsWithSlots(18, Bytes{9, 9, 9, 9, 9}));
    ASSERT_TRUE(newer);
    EXPECT_TRUE(newer->isVRLeftHanded);
    EXPECT_EQ(newer->vrTableHeightOffset, 0.5f);
    EXPECT_EQ(newer->avatarId, "builtin/00");

    std::optional<SettingsSaveData> slot11 = Deserialize<SettingsSaveData>(SettingsWithSlots(16, {}, true));
    ASSERT_TRUE(slot11);
    EXPECT_EQ(slot11->avatarId, "builtin/00");
    EXPECT_TRUE(slot11->isVRLeftHanded);
    EXPECT_EQ(slot11->vrTableHeightOffset, 0.5f);
}

TEST(SaveDataTest, MissingPartsAndMembersAreFilledAfterALoad) {
    // A container whose records part is the absent marker, and whose settings lack name and avatar.
    SaveDataContainer data;
    // Creates the settings part alone, so the records part stays absent and is written as the
    // single byte 255 at the end.
    data.settings.emplace().Format();
    data.settings->playerName.reset();
    data.settings->avatarId.reset();
    data.settings->targetFramerate = 120;
    Bytes bytes = Serialize(data);
    EXPECT_EQ(bytes.back(), 255);

    std::optional<SaveDataContainer> loaded = Deserialize<SaveDataContainer>(bytes);
    ASSERT_TRUE(loaded);
    // Loading by itself fills nothing in. Code that uses the parts has to call EnsureInitialized
    // first, which creates what is absent and leaves what is there.
    EXPECT_FALSE(loaded->record);
    loaded->EnsureInitialized();
    ASSERT_TRUE(loaded->record && loaded->record->highScores);
    EXPECT_TRUE(loaded->record->highScores->empty());
    EXPECT_EQ(loaded->settings->targetFramerate, 120);  // present parts are kept
    ASSERT_TRUE(loaded->settings->playerName);
    EXPECT_TRUE(SettingsSaveData::IsGeneratedDefaultName(*loaded->settings->playerName));
    EXPECT_EQ(loaded->settings->avatarId, "builtin/00");

    // An empty records slot (length 0) leaves the map absent until EnsureInitialized.
    Bytes noMap = {4, 0, 4, 8, 4, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::optional<RecordSaveData> records = Deserialize<RecordSaveData>(noMap);
    // The second byte of the input is the length 0 for the map's slot. The members after it must
    // still be read in their places, which the 3 in start_count shows.
    ASSERT_TRUE(records);
    EXPECT_FALSE(records->highScores);
    EXPECT_EQ(records->start_count, 3);
    // A lookup without a map answers -1, the same as for a score that was never set, so it may be
    // called before EnsureInitialized.
    EXPECT_EQ(records->GetHighScore("m_1"), -1);
    records->EnsureInitialized();
    EXPECT_TRUE(records->highScores);
}

// The last argument says whether a lower value is better. For the time, 65 and then 60 are taken
// and 70 is refused; for the score, 65 and then 70 are taken and 60 is refused. The first value
// for a key is stored in either mode. A score that equals the stored 70 does not count as an
// update and returns false.
TEST(SaveDataTest, HighScoresKeepTheBetterResult) {
    RecordSaveData records;
    records.Format();
    EXPECT_EQ(records.GetHighScore("m_time"), -1);
    EXPECT_TRUE(records.UpdateHighScore("m_time", 65, true));
    EXPECT_TRUE(records.UpdateHighScore("m_time", 60, true));
    EXPECT_FALSE(records.UpdateHighScore("m_time", 70, true));
    EXPECT_EQ(records.GetHighScore("m_time"), 60);
    EXPECT_TRUE(records.UpdateHighScore("m_score", 65, false));
    EXPECT_TRUE(records.UpdateHighScore("m_score", 70, false));
    EXPECT_FALSE(records.UpdateHighScore("m_score", 60, false));
    EXPECT_FALSE(records.UpdateHighScore("m_score", 70, false));
    EXPECT_EQ(records.GetHighScore("m_score"), 70);
}

// Records each report with its flag in order of arrival, so a test can check both the content and
// the number of the calls.
struct Achievements : platform::IAchievementService {
    std::vector<std::pair<std::string, bool>> reported;
    void SetAchievement(const std::string& key, bool withStore) override {
        reported.emplace_back(key, withStore);
    }
    void StoreStats() override {}
};

TEST(SaveDataTest, TheFiftiethGameReportsMembershipOnce) {
    auto achievements = std::make_shared<Achievements>();
    // The service is registered before the first count, because AddStartCount reports through the
    // registered services. The test keeps its own pointer to read the list.
    platform::PlatformServices::Register(nullptr, achievements, nullptr);
    RecordSaveData records;
    records.Format();
    // 49 games report nothing. The next call makes 50 and reports "member", and the one after it
    // makes 51 and must not report again.
    for (int i = 0; i < 49; ++i) records.AddStartCount();
    EXPECT_TRUE(achievements->reported.empty());
    records.AddStartCount();
    records.AddStartCount();
    EXPECT_EQ(achievements->reported, (std::vector<std::pair<std::string, bool>>{{"member", true}}));
    EXPECT_EQ(records.start_count, 51);
    // At the largest 32-bit value the counter goes to 0 instead of overflowing, which would be
    // undefined for a signed integer and could leave a negative count.
    records.start_count = std::numeric_limits<int32_t>::max();
    records.AddStartCount();
    EXPECT_EQ(records.start_count, 0);
}

TEST(SaveDataTest, StoredBytesEncryptAndComeBack) {
    const std::string key = "0123456789abcdefABCDEFGHIJKLMNOP", iv = "ivOfSixteenChars";
    SaveDataContainer data = DefaultsOfTheExample(TimeUtil::ToLocalDateBinary(0));
    // The key alone decides whether the bytes are encrypted: with an empty key the iv is ignored
    // and the plain form comes out.
    Bytes plain = EncodeSave(data, "", iv);
    EXPECT_EQ(plain, Serialize(data));
    Bytes cipher = EncodeSave(data, key, iv);
    EXPECT_EQ(cipher.size(), 128u);  // 122 rounded up to whole blocks

    testing::LogCapture log;
    SaveLoadResult<SaveDataContainer> back = DecodeSave<SaveDataContainer>(cipher, key, iv);
    ASSERT_EQ(back.status, SaveLoadStatus::Loaded);
    EXPECT_EQ(back.data->settings->playerName, "NAME_01234");
    EXPECT_EQ(DecodeSave<SaveDataContainer>(plain, "", iv).status, SaveLoadStatus::Loaded);
    EXPECT_TRUE(log.Has(engine::LogLevel::Info, "SaveData Load Finish"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);

    // No file and an empty file are the same case. Both are Missing, and no decryption is tried,
    // so the key does not matter and nothing is thrown.
    EXPECT_EQ(DecodeSave<SaveDataContainer>(std::nullopt, key, iv).status, SaveLoadStatus::Missing);
    EXPECT_EQ(DecodeSave<SaveDataContainer>(Bytes{}, key, iv).status, SaveLoadStatus::Missing);
}

TEST(SaveDataTest, DamagedContentIsReportedAsItShouldBe) {
    const std::string key = "0123456789abcdefABCDEFGHIJKLMNOP", iv = "ivOfSixteenChars";
    // The fixed date 0 makes the plain bytes, and with them the cipher, the same on every run, so
    // the wrong key below meets the same input each time.
    Bytes cipher = EncodeSave(DefaultsOfTheExample(0), key, iv);

    // Cannot be decrypted: a cut file, a wrong key.
    Bytes cut(cipher.begin(), cipher.end() - 3);
    // Cutting 3 of the 128 bytes leaves 125, which is not a multiple of the 16-byte AES block.
    // This case throws instead of giving a status, so callers have to handle both ways of failing.
    EXPECT_THROW(DecodeSave<SaveDataContainer>(cut, key, iv), SaveCryptoError);
    EXPECT_THROW(DecodeSave<SaveDataContainer>(cipher, "0123456789abcdefABCDEFGHIJKLMNOQ", iv),
                 SaveCryptoError);

    // Decrypts, but is not save data: a warning, then nothing.
    for (Bytes plain : {Bytes{2, 0x5E, 0x19, 0x10}, Bytes(122, 0x7F)}) {
        testing::LogCapture log;
        SaveLoadResult<SaveDataContainer> result =
            DecodeSave<SaveDataContainer>(EncryptAes(plain, key, iv), key, iv);
        EXPECT_EQ(result.status, SaveLoadStatus::Unreadable);
        EXPECT_FALSE(result.data);
        EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "Savedata Deserialize Failed"));
        EXPECT_TRUE(log.Has(engine::LogLevel::Info, "SaveData Load Finish"));
    }

    // The absent marker: nothing, without a warning.
    testing::LogCapture log;
    SaveLoadResult<SaveDataContainer> absent =
        DecodeSave<SaveDataContainer>(EncryptAes(Bytes{255}, key, iv), key, iv);
    // Absent means that the content was read and says there is no data. It is kept apart from
    // Missing, where there was nothing to read, and from Unreadable, where the bytes made no
    // sense.
    EXPECT_EQ(absent.status, SaveLoadStatus::Absent);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST(SaveDataTest, DefaultEncryptionMakesAes256AndReadsItsOwnFiles) {
    SaveEncryption defaults;
    // 32 bytes of key select AES-256, and the iv has to be one block of 16 bytes.
    EXPECT_EQ(defaults.key.size(), 32u);
    EXPECT_EQ(defaults.iv.size(), 16u);
    SaveDataContainer data = DefaultsOfTheExample(0);
    Bytes stored = EncodeSave(data, defaults.key, defaults.iv);
    EXPECT_EQ(stored.size(), 128u);
    // Decodes with freshly made settings instead of the ones used for writing. Each instance must
    // yield the same key and iv, or a file could not be read back by a later start.
    EXPECT_EQ(DecodeSave<SaveDataContainer>(stored, SaveEncryption{}.key, SaveEncryption{}.iv).status,
              SaveLoadStatus::Loaded);
}

// AddInventory returns the new count for the item: 1, then 2 for item 3. At the largest 32-bit
// value the count goes to 0 instead of overflowing.
TEST(SaveDataTest, ProgressRecordDefaultsAndCounts) {
    ProgressSaveData progress;
    progress.Format();
    EXPECT_EQ(progress.collection_slots, (std::vector<int32_t>(5, -1)));
    EXPECT_EQ(progress.AddInventory(3), 1);
    EXPECT_EQ(progress.AddInventory(3), 2);
    (*progress.inventory)[4] = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(progress.AddInventory(4), 0);
    std::optional<ProgressSaveData> back = Deserialize<ProgressSaveData>(Serialize(progress));
    ASSERT_TRUE(back);
    // The map now holds 2 for item 3 and 0 for item 4. The entry with a count of zero must be
    // stored as well, or the two maps would differ.
    EXPECT_EQ(back->inventory, progress.inventory);
    EXPECT_EQ(back->collection_slots, progress.collection_slots);
}

}  // namespace
}  // namespace qz::save
