/*
 * Exercises TRegistry on files in a temporary folder instead of the user's own configuration. The
 * fixture steers the two roots through XDG_CONFIG_HOME and XDG_CONFIG_DIRS, so the paths are set
 * before a test creates its registry object. The tests open keys with or without leave to create
 * them, and check the outcome, the files on disk or the exception texts.
 */
#include "platform/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// Points both registry roots into a temporary folder for the test's lifetime.
class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { UseMachineHive(FFolder.filePath(QStringLiteral("machine"))); }
    // The environment belongs to the whole process, so later tests would otherwise see paths into
    // a removed folder.
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
    }
    void UseMachineHive(const QString& configDir) {
        qputenv("XDG_CONFIG_HOME", FFolder.filePath(QStringLiteral("user")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", configDir.toUtf8());
    }

    QTemporaryDir FFolder;
};

TEST_F(RegistryTest, AValueWrittenUnderTheMachineRootIsReadBack) {
    {
        // The inner scope destroys the writer, so the read below goes through a second object and
        // has to find the stored value.
        TRegistry registry(TRegistryRoot::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\SOFTWARE\\Lumora"), true));
        registry.WriteString(QStringLiteral("RootDir"), QStringLiteral("/opt/lumora"));
    }
    EXPECT_EQ(TRegistry::RootFileName(TRegistryRoot::HKEY_LOCAL_MACHINE),
              FFolder.filePath(QStringLiteral("machine/lumora/HKEY_LOCAL_MACHINE.ini")));
    EXPECT_TRUE(QFile::exists(TRegistry::RootFileName(TRegistryRoot::HKEY_LOCAL_MACHINE)));
    EXPECT_FALSE(QFile::exists(TRegistry::RootFileName(TRegistryRoot::HKEY_CURRENT_USER)));

    // The leading separator is optional: the path is always taken from the root.
    TRegistry registry(TRegistryRoot::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("SOFTWARE\\Lumora"), false));
    EXPECT_TRUE(registry.ValueExists(QStringLiteral("RootDir")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("RootDir")), QStringLiteral("/opt/lumora"));
}

TEST_F(RegistryTest, AMissingKeyOpensOnlyWhenItMayBeCreated) {
    TRegistry registry(TRegistryRoot::HKEY_CURRENT_USER);
    // The refusal has to come first: once the key has been created, opening it without leave to
    // create would no longer show anything.
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("Software\\Lumora\\TfrmLumora"), false));
    EXPECT_FALSE(registry.KeyIsOpen());
    EXPECT_TRUE(registry.OpenKey(QStringLiteral("Software\\Lumora\\TfrmLumora"), true));
}

TEST_F(RegistryTest, AHiveThatCannotBeWrittenOpensNoKey) {
    // The config dir is a plain file, so nothing can be created beneath it, whoever runs the test.
    const QString blocker = FFolder.filePath(QStringLiteral("blocker"));
    // Opening for writing creates the file, empty. The hive would then belong at
    // blocker/lumora/HKEY_LOCAL_MACHINE.ini, and a directory cannot be made under a plain file.
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    UseMachineHive(blocker);

    TRegistry registry(TRegistryRoot::HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("\\SOFTWARE\\Lumora"), true));
}

TEST_F(RegistryTest, FailuresCarryTheValueName) {
    TRegistry registry(TRegistryRoot::HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Lumora"), true));
    // FAIL() records the failure and returns from the test without throwing, so the handler cannot
    // mistake it for the expected error.
    try {
        registry.ReadString(QStringLiteral("FormVersion"));
        FAIL() << "a missing value was read";
    } catch (const ERegistryException& error) {
        EXPECT_STREQ(error.what(), "Failed to get data for 'FormVersion'");
    }
    registry.CloseKey();
    try {
        registry.WriteString(QStringLiteral("RootDir"), QStringLiteral("/"));
        FAIL() << "a value was written without an open key";
    } catch (const ERegistryException& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'RootDir'");
    }
}

} // namespace
} // namespace lumora
