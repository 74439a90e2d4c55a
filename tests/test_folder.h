#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// A folder of a test's own, in the temporary directory: named for the test
// and this process, so that tests run in parallel, and two runs on
// one machine, never share a file. Made empty when created, removed when
// the object goes.
// The running test's name, "Suite.Test" (with "/" for the parameter's).
inline std::string CurrentTestName()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "test";
}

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
