// The program names itself one way everywhere: the shell's title and settings key, the prompts'
// caption, the settings folder of Setrix, the profile and the per-user data folder.
#include "appnames.h"

#include "Setrix.h"
#include "codec.h"
#include "folders.h"
#include "programname.h"
#include "prompts.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(ProgramNames, EveryPlaceCarriesTheProgramsName)
{
    const QString title = QStringLiteral("柯沃算料表");
    const QString folder = QStringLiteral("柯沃算料");
    EXPECT_EQ(Vor_ProgramTitle(), title);
    EXPECT_EQ(Vor_ProgramFolderName(), folder);
    EXPECT_EQ(korvoAppTitle(), title);
    EXPECT_EQ(korvoRegistryKey(), folder);
    EXPECT_EQ(Vor_ToQString(Vor_GetPromptCaption()), title);

    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    Setrix_Reload();
    ASSERT_TRUE(Setrix_Store());
    EXPECT_TRUE(QFileInfo::exists(config + QLatin1Char('/') + folder + QStringLiteral("/Setrix.ini")));

    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(Vor_ToQString(Vor_UserDataPath()), data + QLatin1Char('/') + folder + QLatin1Char('/'));
}
