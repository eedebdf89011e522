// The progress registry over the text bar (not a terminal here, so nothing is written).
#include "report/prs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "cli/text_progress.h"

namespace {

class PrsTest : public ::testing::Test {
  protected:
    PrsTest() : host(0, pipeFd()) {}
    ~PrsTest() override {
        ProgressFreeAll();
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int pipeFd() {
        if (::pipe(fds_) != 0) ADD_FAILURE() << "pipe";
        return fds_[1];
    }
    const ProgressBar& Bar(int16_t index = 0) {
        const ProgressBar* bar = ProgressLookup(index);
        if (bar == nullptr) throw std::runtime_error("no bar");
        return *bar;
    }

    int fds_[2] = {-1, -1};
    TextProgressHost host;
};

}  // namespace

TEST_F(PrsTest, CreateShowsTheHostAndSetsTheRange) {
    EXPECT_FALSE(host.Visible());
    ProgressCreate(10, &host);
    EXPECT_TRUE(host.Visible());
    EXPECT_EQ(Bar().Min(), 0);
    EXPECT_EQ(Bar().Max(), 10);
    EXPECT_EQ(Bar().Value(), 0);
}

TEST_F(PrsTest, CreateWithMaxZeroOrNoHostDoesNothing) {
    ProgressCreate(0, &host);
    EXPECT_FALSE(host.Visible());
    EXPECT_EQ(ProgressLookup(0), nullptr);
    ProgressCreate(10, nullptr);
    EXPECT_EQ(ProgressLookup(0), nullptr);
}

TEST_F(PrsTest, StepShowsOneMoreThanTheTruncatedPercentage) {
    ProgressCreate(10, &host);
    for (int i = 0; i < 3; ++i) ProgressStep("Загрузка документов: ", 0, false);
    EXPECT_EQ(Bar().Value(), 3);
    EXPECT_EQ(Bar().Text(), "Загрузка документов:  31%");
    for (int i = 0; i < 8; ++i) ProgressStep("Готово", 0, false);
    EXPECT_EQ(Bar().Value(), 11);  // no upper limit on the value
    EXPECT_EQ(Bar().Text(), "Готово 101%");
    ProgressStep("", 0, true);
    EXPECT_EQ(Bar().Value(), 0);
    EXPECT_EQ(Bar().Text(), "0%");
}

TEST_F(PrsTest, PercentTextWithoutCaption) {
    ProgressCreate(3, &host);
    ProgressStep("", 0, false);
    EXPECT_EQ(Bar().Text(), "33.3333333333333%");
    ProgressStep("", 0, false);
    ProgressStep("", 0, false);
    EXPECT_EQ(Bar().Text(), "100%");
}

TEST_F(PrsTest, PercentTextUsesTheLocalesSeparator) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old != nullptr ? old : "C";
    if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") == nullptr) GTEST_SKIP() << "no ru_RU locale";
    EXPECT_EQ(PercentText(100.0 / 3), "33,3333333333333");
    EXPECT_EQ(PercentText(30.000000000000004), "30");
    EXPECT_EQ(PercentText(12.5), "12,5");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(PercentText(12.5), "12.5");
    EXPECT_EQ(PercentText(0.0), "0");
}

TEST_F(PrsTest, AdvanceByAFiftiethOfTheRest) {
    ProgressCreate(100, &host);
    ProgressAdvance("Чистка документов ", 0, false, false);
    EXPECT_EQ(Bar().Value(), 2);
    EXPECT_EQ(Bar().Text(), "Чистка документов ");
    ProgressAdvance("", 0, false, false);
    EXPECT_EQ(Bar().Value(), 3);
    EXPECT_EQ(Bar().Text(), "Чистка документов ");  // an empty caption leaves the text
    for (int i = 0; i < 500; ++i) ProgressAdvance("x", 0, false, false);
    EXPECT_EQ(Bar().Value(), 51);  // fewer than 50 left: the step is 0
    ProgressAdvance("x", 0, false, true);
    EXPECT_EQ(Bar().Text(), "x 52%");
    ProgressAdvance("", 0, false, true);
    EXPECT_EQ(Bar().Text(), "51%");
    ProgressAdvance("Очистка закончена!", 0, true, false);
    EXPECT_EQ(Bar().Value(), 100);
    EXPECT_EQ(Bar().Text(), "Очистка закончена!");
}

TEST_F(PrsTest, UsedKeyKeepsTheFirstBarAndHidesTheHost) {
    ProgressCreate(100, &host);
    const ProgressBar* first = ProgressLookup(0);
    ProgressCreate(7, &host);  // does not raise
    EXPECT_EQ(ProgressLookup(0), first);
    EXPECT_EQ(first->Max(), 100);
    EXPECT_FALSE(host.Visible());
    ProgressStep("a", 0, false);
    EXPECT_EQ(first->Value(), 1);
}

TEST_F(PrsTest, MissingIndexDoesNothing) {
    ProgressCreate(100, &host);
    ProgressStep("a", 5, false);
    ProgressAdvance("a", 5, true, true);
    ProgressPaint(5);
    ProgressRemove(5);
    EXPECT_EQ(ProgressLookup(5), nullptr);
    EXPECT_EQ(Bar().Value(), 0);
    EXPECT_TRUE(host.Visible());
    ProgressFreeAll();
    ProgressStep("a", 0, false);
    ProgressRemove(0);
    EXPECT_EQ(ProgressLookup(0), nullptr);
}

TEST_F(PrsTest, RemoveHidesAndCreateShowsAgain) {
    int fd[2];
    ASSERT_EQ(::pipe(fd), 0);
    {
        TextProgressHost other(-2, fd[1]);
        ProgressCreate(10, &other);
        ProgressCreate(10, &host);
        ASSERT_NE(ProgressLookup(-2), nullptr);  // the key keeps the minus sign
        ProgressRemove(0);
        EXPECT_FALSE(host.Visible());
        EXPECT_TRUE(other.Visible());
        ProgressCreate(10, &host);
        EXPECT_TRUE(host.Visible());
        ProgressFreeAll();
        EXPECT_FALSE(host.Visible());
        EXPECT_FALSE(other.Visible());
    }
    ::close(fd[0]);
    ::close(fd[1]);
}

TEST_F(PrsTest, StepsBeyondMaxStopThePercentageAtHundred) {
    ProgressCreate(100, &host);
    ProgressAdvance("", 0, true, false);
    for (int i = 0; i < 3; ++i) ProgressStep("", 0, false);
    EXPECT_EQ(Bar().Value(), 103);
    EXPECT_EQ(Bar().Text(), "100%");
}
