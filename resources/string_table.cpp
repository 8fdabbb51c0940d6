/*
 * Scans namedStrings from the front and returns a copy of the first entry whose name matches
 * exactly.
 */
#include "resources/string_table.h"

#include "string_table_data.h"

std::string uiString(std::string_view name)
{
    for (const NamedString& entry : namedStrings) {
        if (entry.name == name) {
            return std::string(entry.value);
        }
    }
    return {};
}
