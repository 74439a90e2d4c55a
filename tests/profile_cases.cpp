/*
 * Reads the fixture table of profile-file cases into ProfileCase values, and turns bytes back into
 * the fixture's escaped form for failure messages. LoadProfileCases opens a new case at each
 * "[name]" line and fills the last opened case from the "file", "write", "bytes" and "read" lines
 * after it. A LineReader walks one such line left to right, so its calls must come in the order
 * the fields stand on the line. A malformed line throws std::runtime_error prefixed with the path
 * and line number.
 */
#include "profile_cases.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

// Holds a reference to the line, so the line must outlive the reader; the position only moves
// forward.
class LineReader {
public:
    LineReader(const std::string& line, std::string where) : line_(line), where_(std::move(where)) {}

    std::string Word()
    {
        // At the end of the line this returns an empty word.
        Skip();
        const size_t start = at_;
        while (at_ < line_.size() && line_[at_] != ' ')
            ++at_;
        return line_.substr(start, at_ - start);
    }

    int32_t Number()
    {
        const std::string word = Word();
        try {
            size_t used = 0;
            // Base 0 takes decimal, 0x hexadecimal and leading-0 octal, so "0x10" gives 16 and
            // "-1" gives -1.
            const long long value = std::stoll(word, &used, 0);
            // A word only partly used, such as "12abc" with 2 of 5 characters used, falls through
            // to the failure; so does an empty word, on which stoll throws.
            if (used == word.size())
                return static_cast<int32_t>(value);
        } catch (const std::exception&) {
        }
        Fail("expected a number, found '" + word + "'");
    }

    std::string Quoted()
    {
        Skip();
        if (at_ >= line_.size() || line_[at_] != '"')
            Fail("expected a quoted text");
        std::string text;
        for (++at_; at_ < line_.size() && line_[at_] != '"'; ++at_) {
            if (line_[at_] != '\\') {
                text += line_[at_];
                continue;
            }
            if (++at_ >= line_.size())
                Fail("unfinished escape");
            switch (const char c = line_[at_]) {
            case 'r': text += '\r'; break;
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case '0': text += '\0'; break;
            case 'x':
                // Both hex digit positions must lie within the line.
                if (at_ + 2 >= line_.size())
                    Fail("expected two hex digits after \\x");
                text += static_cast<char>(std::stoi(line_.substr(at_ + 1, 2), nullptr, 16));
                // Steps onto the second digit; the loop's ++at_ then moves past it, so "\x7F"
                // consumes four characters.
                at_ += 2;
                break;
            default: text += c; break;
            }
        }
        // Leaving the loop at the line's end means no closing quote was found; otherwise the quote
        // is stepped over so the next field starts after it.
        if (at_ >= line_.size())
            Fail("unfinished quoted text");
        ++at_;
        return text;
    }

    bool AtEnd()
    {
        Skip();
        return at_ >= line_.size();
    }

    [[noreturn]] void Fail(const std::string& problem) const { throw std::runtime_error(where_ + ": " + problem); }

private:
    void Skip()
    {
        while (at_ < line_.size() && line_[at_] == ' ')
            ++at_;
    }

    const std::string& line_;
    std::string where_;
    size_t at_ = 0;
};

}  // namespace

std::vector<ProfileCase> LoadProfileCases(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<ProfileCase> cases;
    std::string line;
    // Skipped lines are counted too, so messages name the file's real line numbers.
    for (int number = 1; std::getline(file, line); ++number) {
        // CRLF fixtures parse like LF ones; a \r inside a quoted text is written as an escape, so
        // content is untouched.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        LineReader reader(line, path + ":" + std::to_string(number));
        // A line of blanks only is not empty and fails below as an unknown empty word.
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // The name is the text between '[' and the first ']', so "[a new key]" gives "a new
            // key"; without a ']' it runs to the line's end.
            cases.push_back({line.substr(1, line.find(']') - 1), std::nullopt, {}, std::nullopt, std::nullopt, {}});
            continue;
        }
        // Fields before any case header have nowhere to go.
        if (cases.empty())
            reader.Fail("expected a [case name] first");
        ProfileCase& current = cases.back();
        const std::string what = reader.Word();
        if (what == "file") {
            current.File = reader.Quoted();
        } else if (what == "write") {
            ProfileWrite write;
            write.Section = reader.Quoted();
            write.Key = reader.Quoted();
            write.Value = reader.Quoted();
            current.Writes.push_back(write);
        } else if (what == "bytes") {
            current.Bytes = reader.Quoted();
            if (!reader.AtEnd()) {
                if (reader.Word() != "wine")
                    reader.Fail("expected 'wine' or the end of the line");
                current.WineBytes = reader.Quoted();
            }
        } else if (what == "read") {
            ProfileRead read;
            read.Section = reader.Quoted();
            read.Key = reader.Quoted();
            // A read line is: section, key, default, "->", expected, then optionally "wine" and
            // Wine's answer.
            read.Default = reader.Number();
            if (reader.Word() != "->")
                reader.Fail("expected '->'");
            read.Expected = reader.Number();
            if (!reader.AtEnd()) {
                if (reader.Word() != "wine")
                    reader.Fail("expected 'wine' or the end of the line");
                read.Wine = reader.Number();
            }
            current.Reads.push_back(read);
        } else {
            reader.Fail("expected file, write, bytes or read");
        }
        // Every kind must use up its whole line.
        if (!reader.AtEnd())
            reader.Fail("unexpected text at the end of the line");
    }
    return cases;
}

std::string Escaped(const std::string& bytes)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    for (const char byte : bytes) {
        // Unsigned, so bytes above 0x7F compare as 128 to 255 rather than as negatives.
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c >= 0x7F)
            out += std::string("\\x") + Hex[c >> 4] + Hex[c & 15];
        else
            out += static_cast<char>(c);
    }
    return out;
}
