// A word-processor document written as OpenDocument text (.odt): a zip of XML parts that the program
// writes itself (entries stored, not compressed), holding paragraphs of text and PNG pictures in the
// order they were added. The macro language's WORD commands build their document with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class TOdtDocument {
 public:
  // Appends text (Windows-1252) to the paragraph being written; a line break in the text ends a
  // paragraph, a tab stays a tab.
  void InsertText(const std::string& text);
  // Ends the paragraph being written (the paragraph mark of a word processor).
  void EndParagraph();
  // Adds a PNG picture of the given size in pixels (shown at 96 pixels per inch) as a paragraph of
  // its own at the end of the text; false when the bytes are no PNG image.
  bool InsertPicture(const std::string& png, int width, int height);
  // Writes the document; false with the reason when the file cannot be written.
  bool Save(const std::string& path, std::string* problem = nullptr) const;
  // Reads an OpenDocument text file of stored entries (as Save writes them) into document; text goes
  // on after its last paragraph. Paragraphs, headings, spans (their text; character styles are not
  // kept), blanks, tabs, line breaks and PNG pictures are read. False with the reason, document left
  // as it was, for a file that cannot be read, a damaged or compressed archive, another kind of
  // document, or content the document would not keep (tables, lists, other pictures, characters
  // outside Windows-1252).
  static bool Open(const std::string& path, TOdtDocument& document, std::string* problem = nullptr);
  // The paragraphs' texts, in order (a picture paragraph is empty).
  std::vector<std::string> Paragraphs() const;
  int PictureCount() const { return static_cast<int>(pictures_.size()); }

 private:
  struct TParagraph {
    std::string Text;     // Windows-1252
    int Picture = -1;     // index into pictures_, or -1
  };
  struct TPicture {
    std::string Png;
    int Width = 0, Height = 0;
  };
  std::vector<TParagraph> paragraphs_{TParagraph{}};
  std::vector<TPicture> pictures_;
};

// A zip archive's entries as they are stored (names and bytes): the reader of the stored archives
// TOdtDocument writes. False with the reason for an archive it cannot read (an entry compressed with
// another method, a record that runs past the end of the data).
struct TZipEntry {
  std::string Name;
  std::string Data;
};
bool ReadStoredZip(const std::string& bytes, std::vector<TZipEntry>& entries, std::string* problem = nullptr);
// A zip archive of the entries, stored (not compressed), in their order.
std::string StoredZip(const std::vector<TZipEntry>& entries);

// The CRC-32 of the zip format.
std::uint32_t ZipCrc32(const std::string& data);

}  // namespace qor
