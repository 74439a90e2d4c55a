#include "json_writer.h"

#include <sstream>

namespace {

constexpr size_t IndentWidth = 2;  // spaces per level of indented JSON

// U+FFFD, in UTF-8: what a byte that is not part of valid UTF-8 is written as.
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// How a value is laid out: indented by levels, or on one line.
enum class Layout { Indented, Compact };

// Before an item or a member, and before the end of a list or an object
// that holds any: a new line at that depth where the layout is indented.
void NewLine(std::ostream& out, Layout layout, size_t depth)
{
    if (layout == Layout::Indented)
        out << "\n" << std::string(depth * IndentWidth, ' ');
}

void Write(const JsonValue& value, std::ostream& out, Layout layout, size_t depth);

void WriteItems(const JsonValue::Items& items, std::ostream& out, Layout layout, size_t depth)
{
    out << '[';
    for (size_t i = 0; i < items.size(); ++i) {
        out << (i == 0 ? "" : ",");
        NewLine(out, layout, depth + 1);
        Write(items[i], out, layout, depth + 1);
    }
    if (!items.empty())
        NewLine(out, layout, depth);
    out << ']';
}

void WriteMembers(const JsonValue::Members& members, std::ostream& out, Layout layout, size_t depth)
{
    out << '{';
    for (size_t i = 0; i < members.size(); ++i) {
        out << (i == 0 ? "" : ",");
        NewLine(out, layout, depth + 1);
        out << JsonText(members[i].first) << (layout == Layout::Indented ? ": " : ":");
        Write(members[i].second, out, layout, depth + 1);
    }
    if (!members.empty())
        NewLine(out, layout, depth);
    out << '}';
}

void Write(const JsonValue& value, std::ostream& out, Layout layout, size_t depth)
{
    if (const auto* items = std::get_if<JsonValue::Items>(&value.Is))
        WriteItems(*items, out, layout, depth);
    else if (const auto* members = std::get_if<JsonValue::Members>(&value.Is))
        WriteMembers(*members, out, layout, depth);
    else if (const auto* text = std::get_if<std::string>(&value.Is))
        out << JsonText(*text);
    else if (const auto* number = std::get_if<int64_t>(&value.Is))
        out << *number;
    else if (const auto* truth = std::get_if<bool>(&value.Is))
        out << (*truth ? "true" : "false");
    else if (const auto* written = std::get_if<JsonValue::Written>(&value.Is))
        out << written->Json;
    else
        out << "null";
}

// How many bytes the UTF-8 sequence at the start of text takes; 0 where it
// is not valid UTF-8 (a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate, or past U+10FFFF).
size_t Utf8Length(std::string_view text)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80;  // the second byte's range, narrowed where the lead byte allows fewer
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

}  // namespace

namespace json {

JsonValue Text(std::string_view text) { return JsonValue(JsonValue::Data(std::string(text))); }
JsonValue Number(int number) { return JsonValue(JsonValue::Data(static_cast<int64_t>(number))); }
JsonValue Number(size_t number) { return JsonValue(JsonValue::Data(static_cast<int64_t>(number))); }
JsonValue Truth(bool value) { return JsonValue(JsonValue::Data(value)); }
JsonValue Null() { return JsonValue(JsonValue::Data(nullptr)); }
JsonValue Written(std::string json) { return JsonValue(JsonValue::Data(JsonValue::Written{std::move(json)})); }

}  // namespace json

void WriteJson(const JsonValue& value, std::ostream& out)
{
    Write(value, out, Layout::Indented, 0);
    out << "\n";
}

std::string CompactJson(const JsonValue& value)
{
    std::ostringstream out;
    Write(value, out, Layout::Compact, 0);
    return out.str();
}

std::string JsonText(std::string_view text)
{
    constexpr std::string_view Hex = "0123456789abcdef";
    std::string json = "\"";
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8Length(text.substr(i));
        if (length == 0) {
            json += Replacement;
            ++i;
            continue;
        }
        if (byte == '"' || byte == '\\') {
            json += {'\\', text[i]};
        } else if (byte == '\n') {
            json += "\\n";
        } else if (byte == '\r') {
            json += "\\r";
        } else if (byte == '\t') {
            json += "\\t";
        } else if (byte < 0x20) {
            json += {'\\', 'u', '0', '0', Hex[byte >> 4], Hex[byte & 0xF]};
        } else {
            json += text.substr(i, length);
        }
        i += length;
    }
    return json + "\"";
}
