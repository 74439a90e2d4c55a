#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

// What the test programs share: reading a file whole, naming a table's cases,
// and a folder of a test's own.

// The bytes of a file, as they stand; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A test name made of a text: its runs of letters and digits, each begun
// with a capital and joined, as "hand-typed names" gives "HandTypedNames".
// A name holds nothing else, so that GoogleTest takes it and ctest -R finds
// it as written.
inline std::string TestName(std::string_view text)
{
    std::string name;
    bool wordStarts = true;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) == 0) {
            wordStarts = true;
            continue;
        }
        name += wordStarts ? static_cast<char>(std::toupper(byte)) : c;
        wordStarts = false;
    }
    return name;
}

// Names each case of a parameterised test by its Name field:
// INSTANTIATE_TEST_SUITE_P(..., testing::ValuesIn(cases), NamedByCase{}).
struct NamedByCase {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return TestName(info.param.Name);
    }
};

// The rest needs GoogleTest, which the Windows test programs go without.
#if !defined(_WIN32)
#include <gtest/gtest.h>
#include <system_error>
#include <unistd.h>

// The running test's name, "Suite.Test" (with "/" for the parameter's).
inline std::string CurrentTestName()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "test";
}

// A folder of a test's own, in the temporary directory: named for the test
// and this process, so that tests run in parallel, and two runs on
// one machine, never share a file. Made empty when created, removed when
// the object goes.
class TestFolder {
public:
    explicit TestFolder(const std::string& test)
    {
        std::string name = "veltrand-" + test + "-" + std::to_string(getpid());
        for (char& c : name)
            if (c == '/')
                c = '-';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
#endif
