// $SAVELOOKUP: the tables of the Lookup window that the directives named, written after the solve.
#pragma once

namespace qor {

struct TResultsRequests;

// Writes every queued table (nothing unless a request is pending, the Lookup window exists and no error
// is set). A "?" file asks for the name (the Save Lookup File dialog; Cancel ends the saving) and writes
// the chosen name into the directive's line; a string variable gives the file or the table by its
// value; a table read from a file of the same name and extension is written back to that file.
void SaveLookupTables(const TResultsRequests& requests);

}  // namespace qor
