// The diagram sections of problem files: the background picture and the item section (items with their
// drop-down lists, the fixed buttons, hot areas with their child windows, the plot, link and print
// buttons), the object section (drawing objects, groups, pictures and rich-text boxes), and the
// drop-down lists of older files that are rebuilt after the string-value list.
//
// Every record is bounds-checked: a section that ends early or holds a count or length that cannot fit
// the bytes left fails the read with message 368, and the diagram read so far is discarded.
#pragma once

#include "core/diagram_records.h"
#include "files/problem_file.h"

namespace qor {

// The picture block of the main window, then the item section of all windows.
void WriteDiagramSection(TProblemFileWriter& w);
bool ReadDiagramSection(TProblemFileReader& r);
// The object list of all diagram windows.
void WriteDiagramObjects(TProblemFileWriter& w);
bool ReadDiagramObjects(TProblemFileReader& r);
// Files older than 4.815 keep no drop-down entries: the items' texts hold entry numbers of the
// string-value list. StringValues is emptied before that list is read (PrepareOldDropDowns) and the
// lists are filled from it afterwards (FillOldDropDowns).
void PrepareOldDropDowns(const TProblemFileReader& r);
bool FillOldDropDowns(TProblemFileReader& r);

// The name of the separate picture file of a child window: the problem file's base name in capitals
// cut before ".QOR", "_", the level and ".WMF".
std::string ChildPictureFileName(const std::string& problemFile, std::int32_t level);

}  // namespace qor
