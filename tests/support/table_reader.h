/*
 * Turns printed table text back into rows of string fields. Both readers walk the text one
 * character at a time, grow the current field, push it onto the row at a separator and push the
 * row at a newline. They differ only in how a separator or newline is kept inside a field: CSV
 * uses quoting, TSV uses backslash escapes.
 */
#pragma once
// Reads back the tables the command line prints, the way a spreadsheet or a script
// would: CSV with quoted fields and doubled quotes, TSV with backslash escapes.

#include <string>
#include <vector>

using Table = std::vector<std::vector<std::string>>;

inline Table ReadCsv(const std::string& text) {
    Table rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote adds one quote and skips the second, a single quote
            // ends the quoting, and commas and newlines stay as text; for example "a,""b""" gives
            // the field a,"b".
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            // A quote outside quoting starts quoting wherever it falls, even partway through a
            // field.
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

inline Table ReadTsv(const std::string& text) {
    Table rows;
    std::vector<std::string> row;
    std::string field;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            // Only t, n and r are translated. Any other escaped character, a second backslash
            // included, is kept as itself, and a backslash that is the last character falls
            // through to the plain-character branch.
            field += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else if (c == '\t') {
            row.push_back(field);
            field.clear();
        } else if (c == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return rows;
}
