#include "host/getopt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One scanner result: the option (or '?' / -1), optopt, and optarg (null as "-").
struct Step {
    int option;
    int optopt;
    std::string optarg;
};

struct Case {
    const char* name;
    const char* optstring;
    std::vector<std::string> words;  // after the program name
    std::vector<Step> steps;         // up to and including the end (-1)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const char* const none = "-";  // optarg is null

std::vector<Step> scan(const Case& c)
{
    host::OptionScanner scanner;
    std::vector<std::string> words = {"prog"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<Step> steps;
    for (int i = 0; i < 20; ++i) {
        int option = scanner.getopt(static_cast<int>(words.size()), argv.data(), c.optstring);
        steps.push_back({option, scanner.optopt, scanner.optarg ? scanner.optarg : none});
        if (option == -1)
            break;
    }
    return steps;
}

class GetoptTest : public testing::TestWithParam<Case> {};

TEST_P(GetoptTest, ScansAsExpected)
{
    const Case& c = GetParam();
    std::vector<Step> got = scan(c);
    ASSERT_EQ(got.size(), c.steps.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].option, c.steps[i].option);
        if (got[i].option != -1) {
            EXPECT_EQ(got[i].optopt, c.steps[i].optopt);
            EXPECT_EQ(got[i].optarg, c.steps[i].optarg);
        }
    }
}

// optopt and optarg are only compared for results other than -1.
const Case cases[] = {
    {"no_words", "av", {}, {{-1, 0, none}}},
    {"grouped", "av", {"-av", "file"}, {{'a', 'a', none}, {'v', 'v', none}, {-1, 0, none}}},
    {"attached_argument", "x:", {"-xfile"}, {{'x', 'x', "file"}, {-1, 0, none}}},
    {"separate_argument", "x:", {"-x", "file"}, {{'x', 'x', "file"}, {-1, 0, none}}},
    {"argument_missing", "x:", {"-x"}, {{'?', 'x', none}, {-1, 0, none}}},
    {"lone_dash", "a", {"-", "-a"}, {{'?', 0, none}, {'a', 'a', none}, {-1, 0, none}}},
    {"double_dash", "a", {"--"}, {{'?', '-', none}, {-1, 0, none}}},
    {"unknown_then_rest_of_word", "Z:", {"-q5"}, {{'?', 'q', none}, {'?', '5', none}, {-1, 0, none}}},
    {"colon_is_an_option_character", "x:", {"-:"}, {{':', ':', none}, {-1, 0, none}}},
    {"stops_at_non_option", "v", {"foo", "-v"}, {{-1, 0, none}}},
    {"argument_taken_whatever_it_is", "x:v", {"-x", "-v"}, {{'x', 'x', "-v"}, {-1, 0, none}}},
    {"after_argument_next_word", "x:a", {"-xf", "-a"}, {{'x', 'x', "f"}, {'a', 'a', none}, {-1, 0, none}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, GetoptTest, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Getopt, MissingArgumentKeepsEarlierOptarg)
{
    Case c{"", "x:", {"-xa", "-x"}, {}};
    std::vector<Step> got = scan(c);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[1].option, '?');
    EXPECT_EQ(got[1].optarg, "a");
}

}  // namespace
