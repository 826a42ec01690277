// Text recognition's languages and its recognizers: the names it takes, the packages it names,
// and a pool that loads a recognizer only for a thread that finds none free.

#include "ocr/TRecognizerPool.h"
#include "ocr/TTextLanguages.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

TEST(TTextLanguages, ListsNamesAndPackages)
{
    EXPECT_EQ(ocr::SplitLanguages("eng+chi_sim+eng++"),
              (std::vector<std::string>{"eng", "chi_sim"}));
    EXPECT_EQ(ocr::JoinLanguages({"chi_sim", "eng"}), "chi_sim+eng");
    EXPECT_EQ(ocr::LanguagePackage("chi_sim"), "tesseract-ocr-chi-sim");
    EXPECT_EQ(ocr::LanguagePackage("Fraktur"), "tesseract-ocr-fraktur");
    for (const char* bad : {"", "../eng", "eng/x", "e ng", "eng.traineddata"})
        EXPECT_FALSE(ocr::IsLanguageName(bad)) << bad;
    EXPECT_TRUE(ocr::IsLanguageName("chi_sim"));
    EXPECT_EQ(ocr::MissingLanguages("eng+zz_missing+chi_sim"),
              std::vector<std::string>{"zz_missing"});
    const std::vector<std::string> installed = ocr::InstalledLanguages();
    ASSERT_FALSE(installed.empty());
    EXPECT_EQ(installed.front(), "eng");
    EXPECT_EQ(std::count(installed.begin(), installed.end(), "osd"), 0);
}

TEST(TRecognizerPool, LoadsOneRecognizerPerThreadAtWork)
{
    ocr::TRecognizerPool pool("eng");
    {
        const auto first = pool.Acquire();
        EXPECT_EQ(pool.LoadedCount(), 1);
        // A second user while the first is at work gets one of its own.
        const auto second = pool.Acquire();
        EXPECT_EQ(pool.LoadedCount(), 2);
    }
    // Afterwards the loaded ones are lent again.
    for (int i = 0; i < 3; ++i)
        const auto again = pool.Acquire();
    EXPECT_EQ(pool.LoadedCount(), 2);
}

TEST(TRecognizerPool, LanguageWithoutDataIsRefusedOnceAndForAll)
{
    ocr::TRecognizerPool pool("eng+zz_missing");
    for (int i = 0; i < 2; ++i)
    {
        try
        {
            const auto lease = pool.Acquire();
            ADD_FAILURE() << "loaded";
        }
        catch (const ocr::ERecognitionError& error)
        {
            EXPECT_NE(std::string(error.what()).find("tesseract-ocr-zz-missing"), std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(pool.LoadedCount(), 0);
}

TEST(TRecognizer, PictureWithoutTextGivesAnEmptyLayer)
{
    ocr::TRecognizer recognizer("eng");
    ocr::TGreyImage white;
    white.width = 200;
    white.height = 100;
    white.pixels.assign(200 * 100, 255);
    const pdf::TTextLayer layer = recognizer.Recognize(white, 300);
    EXPECT_EQ(layer.width, 200);
    EXPECT_EQ(layer.height, 100);
    EXPECT_TRUE(layer.Empty());
    EXPECT_TRUE(recognizer.Recognize(ocr::TGreyImage{}, 300).Empty());
}

} // namespace
