#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// JSON as this project writes it, for programs and for the workbench page:
// a value built whole, then written out, either indented for people and
// files (the check's reports) or on one line with no blank at all (the
// answers the page reads from the engine). Both writers write the same
// value to the same JSON; only the blanks between its parts differ.

// A JSON value. An array (Items) or an object (Members) converts to a value
// as it is; a text, a number, a truth, null and JSON written already are
// made by the functions of json:: below, so that no text turns into a truth
// by mistake. An object's members are written in the order given. Its keys
// are the writer's own words, views of string literals: a key must outlive
// the value.
struct JsonValue {
    using Items = std::vector<JsonValue>;
    using Members = std::vector<std::pair<std::string_view, JsonValue>>;
    // JSON another writer wrote whole, put in as it is, blanks and all.
    struct Written {
        std::string Json;
    };
    using Data = std::variant<std::nullptr_t, bool, int64_t, std::string, Items, Members, Written>;
    JsonValue(Items items) : Is(std::move(items)) {}
    JsonValue(Members members) : Is(std::move(members)) {}
    explicit JsonValue(Data data) : Is(std::move(data)) {}
    Data Is;
};

namespace json {

// A text, written as a JSON string (JsonText).
JsonValue Text(std::string_view text);
// A whole number.
JsonValue Number(int number);
JsonValue Number(size_t number);
// true or false.
JsonValue Truth(bool value);
// null.
JsonValue Null();
// JSON another writer wrote whole, such as a report written by its own
// writer: put in as it is. The caller answers for it being one valid value.
JsonValue Written(std::string json);

}  // namespace json

// The value indented by two spaces a level, each key followed by ": ", as
// a document: ending in a line end. An empty array or object is "[]" or "{}".
void WriteJson(const JsonValue& value, std::ostream& out);

// The value on one line, with no blank between its parts and no line end.
std::string CompactJson(const JsonValue& value);

// A text as a JSON string, in quotes: quotes, backslashes and control
// characters escaped, each byte that is not part of valid UTF-8 given as
// U+FFFD, so that any bytes make valid JSON.
std::string JsonText(std::string_view text);
