/*
 * Checks how two programs' settings, each naming a default scanner, are loaded, changed and
 * written back. The fixture puts values into a MemoryStore, loads them into a DefaultScanners
 * object, makes choices on it and compares what Apply leaves in the store. Choices live in that
 * object until Apply is called, so several tests depend on the order of Load, choose and Apply.
 */
#include "core/default_scanners.h"

#include <gtest/gtest.h>

#include "memory_store.h"

namespace {

using namespace ostrel;

constexpr const char* kBrevant = "Software\\VARDO\\Brevant";
constexpr const char* kHalvane = "Software\\VARDO\\Halvane";

const ScannerIdentity kScanner{"Model 9000 Scanner", 4};

class DefaultScannersTest : public testing::Test {
protected:
    void Store(const char* key, const std::string& selection, std::uint32_t interfaceCode) {
        store_.values[{key, "SelectedScanner"}] = selection;
        store_.values[{key, "PrimaryInterface"}] = interfaceCode;
    }
    // The flag tells whether the second program is present; the first is loaded in either case.
    void Load(bool halvanePresent) { scanners_.Load(store_, kBrevant, kHalvane, halvanePresent); }
    // at() throws for a name that was never written, so a value missing after Apply fails the test
    // instead of reading as a default.
    MemoryStore::Value Stored(const char* key, const char* name) { return store_.values.at({key, name}); }

    MemoryStore store_;
    DefaultScanners scanners_;
};

TEST_F(DefaultScannersTest, NamesThisScannerOnlyWhenDescriptionAndInterfaceMatch) {
    struct Case {
        std::string selection;
        std::uint32_t interfaceCode;
        bool names;
    };
    // The first case matches. Each of the others differs in one point: interface code, letter
    // case, a trailing space or an empty description.
    for (const Case& c :
         {Case{"Model 9000 Scanner", 4, true}, Case{"Model 9000 Scanner", 2, false},
          Case{"model 9000 scanner", 4, false}, Case{"Model 9000 Scanner ", 4, false}, Case{"", 4, false}}) {
        Store(kBrevant, c.selection, c.interfaceCode);
        Store(kHalvane, c.selection, c.interfaceCode);
        Load(true);
        EXPECT_EQ(scanners_.Brevant().Names(kScanner), c.names) << c.selection << "/" << c.interfaceCode;
        EXPECT_EQ(scanners_.Halvane().Names(kScanner), c.names) << c.selection << "/" << c.interfaceCode;
    }
}

TEST_F(DefaultScannersTest, MissingValuesReadAsNoScannerOnInterfaceOne) {
    Load(true);
    EXPECT_EQ(scanners_.Brevant().selection, "");
    EXPECT_EQ(scanners_.Brevant().interfaceCode, 1u);
    EXPECT_EQ(scanners_.Halvane().interfaceCode, 1u);
}

// The 120-character selection must survive the round trip uncut. Its first 79 characters must not
// match either, which would happen if reading shortened it. Auto search was never stored for the
// second program and is written as 0.
TEST_F(DefaultScannersTest, ApplyWithoutChangesWritesBackWhatWasRead) {
    const std::string longSelection(120, 'L');
    Store(kBrevant, longSelection, 2);
    Store(kHalvane, "Other", 4);
    Load(true);
    EXPECT_FALSE(scanners_.Brevant().Names(ScannerIdentity{longSelection.substr(0, 79), 2}));
    scanners_.Apply(store_);
    EXPECT_EQ(Stored(kBrevant, "SelectedScanner"), MemoryStore::Value(longSelection));
    EXPECT_EQ(Stored(kBrevant, "PrimaryInterface"), MemoryStore::Value(2u));
    EXPECT_EQ(Stored(kHalvane, "SelectedScanner"), MemoryStore::Value(std::string("Other")));
    EXPECT_EQ(Stored(kHalvane, "EnableAutoSearch"), MemoryStore::Value(0u));
}

TEST_F(DefaultScannersTest, ChoosingAndUnchoosingSetWhatApplyWrites) {
    Load(true);
    scanners_.ChooseBrevant(true, ScannerIdentity{"Model", 0x1001});
    scanners_.Apply(store_);
    EXPECT_EQ(Stored(kBrevant, "SelectedScanner"), MemoryStore::Value(std::string("Model")));
    EXPECT_EQ(Stored(kBrevant, "PrimaryInterface"), MemoryStore::Value(0x1001u));
    // Only Brevant changed: Halvane's three values are written all the same, auto search off.
    EXPECT_EQ(Stored(kHalvane, "SelectedScanner"), MemoryStore::Value(std::string("")));
    EXPECT_EQ(Stored(kHalvane, "PrimaryInterface"), MemoryStore::Value(1u));
    EXPECT_EQ(Stored(kHalvane, "EnableAutoSearch"), MemoryStore::Value(0u));

    // The choices build on the state left by the first Apply, without a reload. Unchoosing clears
    // the selection and sets the interface code back to 1, whatever identity is passed; for
    // Halvane it also turns auto search on, and choosing a scanner turns it off again.
    scanners_.ChooseBrevant(false, kScanner);
    scanners_.ChooseHalvane(false, kScanner);
    scanners_.Apply(store_);
    EXPECT_EQ(Stored(kBrevant, "SelectedScanner"), MemoryStore::Value(std::string("")));
    EXPECT_EQ(Stored(kBrevant, "PrimaryInterface"), MemoryStore::Value(1u));
    EXPECT_EQ(Stored(kHalvane, "EnableAutoSearch"), MemoryStore::Value(1u));

    scanners_.ChooseHalvane(true, kScanner);
    scanners_.Apply(store_);
    EXPECT_EQ(Stored(kHalvane, "SelectedScanner"), MemoryStore::Value(kScanner.description));
    EXPECT_EQ(Stored(kHalvane, "PrimaryInterface"), MemoryStore::Value(4u));
    EXPECT_EQ(Stored(kHalvane, "EnableAutoSearch"), MemoryStore::Value(0u));
}

TEST_F(DefaultScannersTest, AbsentHalvaneIsNeitherReadNorWritten) {
    // The stored values would match kScanner, so the check below fails if Load reads them despite
    // the flag.
    Store(kHalvane, kScanner.description, kScanner.interfaceCode);
    Load(false);
    EXPECT_FALSE(scanners_.Halvane().Names(kScanner));
    // Clearing the record leaves just the writes made by Apply. The comparison covers their order
    // as well as their names.
    store_.writes.clear();
    scanners_.Apply(store_);
    EXPECT_EQ(store_.writes,
              (std::vector<MemoryStore::Name>{{kBrevant, "SelectedScanner"}, {kBrevant, "PrimaryInterface"}}));
}

// Apply is not called between the two loads, so the store never receives the choice. The 1 can
// only come from the object itself, which must keep it when the second Load finds no stored value.
TEST_F(DefaultScannersTest, AutoSearchChoiceOutlivesAReload) {
    Load(true);
    scanners_.ChooseHalvane(false, kScanner);
    Load(true);
    EXPECT_EQ(scanners_.HalvaneAutoSearch(), 1u);
}

}  // namespace
