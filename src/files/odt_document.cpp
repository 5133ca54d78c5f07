/*
 * Turns a document of plain paragraphs and PNG pictures into an OpenDocument text file and back.
 * Save builds content.xml and the manifest from the paragraph and picture lists, and StoredZip
 * packs them with the pictures as uncompressed entries. Open runs the other way: ReadStoredZip
 * splits the archive, then ReadContent walks the XML and rebuilds the lists through InsertText,
 * InsertPicture and EndParagraph. Text is held as Windows-1252 in memory and as UTF-8 in the file.
 * The last element of paragraphs_ is the paragraph being written, so that list must not be empty
 * when text or a picture is inserted. Reading is strict: an element without a rule here ends it
 * with a reason.
 */
#include "files/odt_document.h"

#include <QXmlStreamReader>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/text_codec.h"

namespace qor {

namespace {

// Goes through a QString, as the bytes above 0x7F need two or three bytes in UTF-8; the names and
// markup added elsewhere are plain ASCII and need no conversion.
std::string Utf8(const std::string& text1252) {
  const QByteArray bytes = platform::FromWindows1252(text1252).toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The text of a paragraph as XML character data: markup characters escaped, tabs and runs of blanks as
// their elements (blanks at the start and the end of the paragraph wholly, as readers drop white space
// there).
std::string ParagraphXml(const std::string& text1252) {
  const std::string text = Utf8(text1252);
  std::string out;
  std::size_t blanks = 0;
  // Writes the blanks counted so far once another character follows. Inside a paragraph the first
  // is a plain blank and the rest an element: "a", three blanks, "b" gives a, one blank, text:s
  // with count 2, b. With nothing written yet the element carries the whole count.
  const auto flushBlanks = [&] {
    if (blanks == 0) return;
    if (out.empty()) {
      out += "<text:s text:c=\"" + std::to_string(blanks) + "\"/>";
    } else {
      out += ' ';
      if (blanks > 1) out += "<text:s text:c=\"" + std::to_string(blanks - 1) + "\"/>";
    }
    blanks = 0;
  };
  for (char c : text) {
    if (c == ' ') {
      ++blanks;
      continue;
    }
    flushBlanks();
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "<text:tab/>"; break;
      default:
        // The test c < 0 keeps the bytes of multi-byte UTF-8 characters, which are negative where
        // char is signed; without it accented letters would be lost there.
        if (static_cast<unsigned char>(c) >= 0x20 || c < 0) out += c;  // other control characters are dropped by XML
        break;
    }
  }
  // Blanks still counted here end the paragraph, or are all it holds, so no plain blank is written
  // for them.
  if (blanks > 0) out += "<text:s text:c=\"" + std::to_string(blanks) + "\"/>";
  return out;
}

// Zip numbers are stored low byte first whatever the byte order of the machine; bits above the
// lowest 16 are dropped.
void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// The caller must have checked that both bytes lie within s. The cast to unsigned char comes
// first, as a byte above 0x7F would otherwise spread its sign over the higher bits.
std::uint32_t Get16(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8;
}
std::uint32_t Get32(const std::string& s, std::size_t at) { return Get16(s, at) | Get16(s, at + 2) << 16; }

}  // namespace

// Builds the archive in one pass: local headers and data go to out while the matching directory
// records gather in directory, which is appended at the end. The fixed date and time make the same
// entries give the same bytes.
std::string StoredZip(const std::vector<TZipEntry>& entries) {
  std::string out, directory;
  for (const TZipEntry& e : entries) {
    // Taken before the local header is written, because the directory record must point at the
    // header and not at the data.
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = ZipCrc32(e.Data);
    const auto size = static_cast<std::uint32_t>(e.Data.size());
    // local header
    Put32(out, 0x04034b50);
    Put16(out, 20);       // version needed
    Put16(out, 0x0800);   // names in UTF-8
    Put16(out, 0);        // stored
    Put16(out, 0);        // time
    Put16(out, 0x21);     // date: 1 January 1980
    Put32(out, crc);
    // The size stands twice, as compressed and as uncompressed size; for stored data the two are
    // equal.
    Put32(out, size);
    Put32(out, size);
    Put16(out, static_cast<std::uint32_t>(e.Name.size()));
    Put16(out, 0);
    out += e.Name;
    out += e.Data;
    // central directory record
    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    Put16(directory, 20);
    Put16(directory, 0x0800);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0x21);
    Put32(directory, crc);
    Put32(directory, size);
    Put32(directory, size);
    Put16(directory, static_cast<std::uint32_t>(e.Name.size()));
    // The zeros up to the offset are the lengths of the extra field and comment, the disk number
    // and the file attributes; their widths must stay as they are, or the offset is read from the
    // wrong place.
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put32(directory, 0);
    Put32(directory, offset);
    directory += e.Name;
  }
  // Position of the first directory record, which the end record gives together with the
  // directory's length so that zip readers can find it.
  const std::uint32_t start = static_cast<std::uint32_t>(out.size());
  out += directory;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(directory.size()));
  Put32(out, start);
  Put16(out, 0);
  return out;
}

namespace {

// Compares the eight signature bytes and wants at least one byte more; the picture itself is not
// decoded.
bool IsPng(const std::string& bytes) { return bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

const char* const kOdtMimeType = "application/vnd.oasis.opendocument.text";

// A length of ODF ("2.5in", "3cm", "12pt") in pixels at 96 per inch; nullopt for another form.
std::optional<int> LengthInPixels(const QString& text) {
  // Each unit has two letters, which is why chopped(2) below leaves the number. Examples: "2.5in"
  // is 2.5 / 1 * 96 = 240 pixels, "12pt" is 12 / 72 * 96 = 16.
  static const struct {
    const char* Unit;
    double PerInch;
  } units[] = {{"in", 1.0}, {"cm", 2.54}, {"mm", 25.4}, {"pt", 72.0}, {"pc", 6.0}, {"px", 96.0}};
  for (const auto& u : units) {
    if (!text.endsWith(QLatin1String(u.Unit))) continue;
    bool ok = false;
    const double value = text.chopped(2).toDouble(&ok);
    // The upper limit is 1000 inches in whatever unit, that is 96000 pixels, which keeps the
    // rounded value well within int.
    if (!ok || !std::isfinite(value) || value <= 0 || value > 1000.0 * u.PerInch) return std::nullopt;
    // At least 1, because ReadContent uses a width of 0 to mean that no frame is waiting for its
    // picture, and InsertPicture refuses a size of 0.
    return std::max(1, static_cast<int>(std::lround(value / u.PerInch * 96.0)));
  }
  return std::nullopt;
}

// Returns the first match, or null when there is none. The pointer leads into entries and holds
// just as long as that vector is unchanged.
const std::string* EntryNamed(const std::vector<TZipEntry>& entries, const std::string& name) {
  for (const TZipEntry& e : entries)
    if (e.Name == name) return &e.Data;
  return nullptr;
}

// The body of content.xml into document; false with the reason for content it would not keep.
bool ReadContent(const std::string& content, const std::vector<TZipEntry>& entries, TOdtDocument& document,
                 std::string& problem) {
  // The loop takes one token at a time. A start element is either handled and left with continue,
  // or falls through to the refusal at the end of its branch. Elements handled on the spot call
  // skipCurrentElement, which also consumes their end tag, so that the end-tag branch does not
  // count it.
  QXmlStreamReader xml(QByteArray(content.data(), static_cast<qsizetype>(content.size())));
  const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
  const QString drawNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
  const QString svgNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
  const QString officeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
  const QString xlinkNs = QStringLiteral("http://www.w3.org/1999/xlink");
  bool inBody = false, sawBody = false;
  int paragraphDepth = 0;      // nesting of text:p / text:h / text:span
  int skipDepth = 0;           // inside declarations that hold no text of the document
  bool paragraphHasPicture = false;
  QString paragraph;
  bool collapsing = false, startedText = false;  // white-space state of the paragraph's character data
  // A width above 0 means a frame is open and its picture has not come yet; the image sets it back
  // to 0.
  int frameWidth = 0, frameHeight = 0;
  // Moves the collected text into the document. It must run before a picture or a paragraph end is
  // added, or the text would land after it.
  const auto flushText = [&]() -> bool {
    // text after a picture goes in a paragraph after it, as the document keeps a picture after its text
    if (!paragraph.isEmpty() && paragraphHasPicture) {
      document.EndParagraph();
      paragraphHasPicture = false;
    }
    const std::string text = platform::ToWindows1252(paragraph);
    // Converting back and comparing finds characters that Windows-1252 lacks, as they do not
    // survive the round trip.
    if (platform::FromWindows1252(text) != paragraph) {
      problem = "it holds characters that the program's Windows-1252 text cannot keep";
      return false;
    }
    document.InsertText(text);
    paragraph.clear();
    return true;
  };
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      const QStringView ns = xml.namespaceUri();
      const QStringView name = xml.name();
      if (!inBody) {
        // What precedes office:text, such as style declarations, is passed over without a check.
        if (ns == officeNs && name == QLatin1String("text")) inBody = sawBody = true;
        continue;
      }
      if (skipDepth > 0) {
        // Nested elements are counted too, so that skipping stops at the end tag of the element
        // that began it.
        ++skipDepth;
        continue;
      }
      if (ns == textNs && (name == QLatin1String("sequence-decls") || name == QLatin1String("bookmark") ||
                           name == QLatin1String("bookmark-start") || name == QLatin1String("bookmark-end") ||
                           name == QLatin1String("soft-page-break"))) {
        skipDepth = 1;
        continue;
      }
      if (ns == officeNs && name == QLatin1String("forms")) {
        skipDepth = 1;
        continue;
      }
      if (paragraphDepth == 0) {
        // Headings are read as ordinary paragraphs; their level is not kept.
        if (ns == textNs && (name == QLatin1String("p") || name == QLatin1String("h"))) {
          paragraphDepth = 1;
          paragraphHasPicture = collapsing = startedText = false;
          continue;
        }
      } else if (ns == textNs) {
        if (name == QLatin1String("span")) {
          ++paragraphDepth;
          continue;
        }
        if (name == QLatin1String("s")) {
          bool ok = true;
          const QStringView count = xml.attributes().value(textNs, QStringLiteral("c"));
          // Without the count attribute the element stands for one blank. The limit below bounds
          // the memory a single element can claim.
          const int n = count.isEmpty() ? 1 : count.toInt(&ok);
          if (!ok || n < 1 || n > 10000) {
            problem = "a run of blanks has the count '" + count.toString().toStdString() + "'";
            return false;
          }
          paragraph += QString(n, QLatin1Char(' '));
          // White space that follows the element counts as a new blank and is not merged into this
          // run.
          collapsing = false;
          startedText = true;
          xml.skipCurrentElement();
          continue;
        }
        if (name == QLatin1String("tab")) {
          paragraph += QLatin1Char('\t');
          collapsing = false;
          startedText = true;
          xml.skipCurrentElement();
          continue;
        }
        if (name == QLatin1String("line-break")) {
          if (!flushText()) return false;
          // A line break becomes a paragraph end in the document. paragraphDepth stays as it is,
          // since the XML paragraph, and a span around the break, are still open.
          document.EndParagraph();
          paragraphHasPicture = collapsing = startedText = false;
          xml.skipCurrentElement();
          continue;
        }
      } else if (ns == drawNs && name == QLatin1String("frame") && paragraphDepth == 1) {
        const auto width = LengthInPixels(xml.attributes().value(svgNs, QStringLiteral("width")).toString());
        const auto height = LengthInPixels(xml.attributes().value(svgNs, QStringLiteral("height")).toString());
        if (!width || !height) {
          problem = "a picture has no size the program reads";
          return false;
        }
        frameWidth = *width;
        frameHeight = *height;
        continue;
      } else if (ns == drawNs && name == QLatin1String("image") && frameWidth > 0) {
        const std::string href = xml.attributes().value(xlinkNs, QStringLiteral("href")).toString().toStdString();
        const std::string* png = EntryNamed(entries, href);
        if (png == nullptr) {
          problem = "the picture " + href + " is missing from the file";
          return false;
        }
        if (!IsPng(*png)) {
          problem = "the picture " + href + " is not a PNG picture";
          return false;
        }
        // Text collected before the picture goes in first. With picture, "x", picture in one XML
        // paragraph, flushText ends the first paragraph and puts "x" in a new one, which the
        // second picture then joins.
        if (!flushText()) return false;
        // one picture to a paragraph: a second one starts a paragraph of its own
        if (paragraphHasPicture) document.EndParagraph();
        // The result needs no test: the PNG signature was checked above and both sizes are at
        // least 1.
        document.InsertPicture(*png, frameWidth, frameHeight);
        paragraphHasPicture = true;
        frameWidth = frameHeight = 0;
        xml.skipCurrentElement();
        continue;
      }
      problem = "it holds " + xml.qualifiedName().toString().toStdString() + ", which the program's documents do not keep";
      return false;
    }
    if (token == QXmlStreamReader::EndElement) {
      if (!inBody) continue;
      if (skipDepth > 0) {
        --skipDepth;
        continue;
      }
      if (xml.namespaceUri() == officeNs && xml.name() == QLatin1String("text")) {
        inBody = false;
        continue;
      }
      // Handled apart from the depth count below, because a frame's start tag did not raise
      // paragraphDepth; counting its end would close the paragraph too early.
      if (xml.namespaceUri() == drawNs && xml.name() == QLatin1String("frame")) {
        if (frameWidth > 0) {
          problem = "a frame holds no picture";
          return false;
        }
        continue;
      }
      // End tags that get here within a paragraph belong to text:p, text:h or text:span; just the
      // outermost one ends the document's paragraph.
      if (paragraphDepth > 0 && --paragraphDepth == 0) {
        if (!flushText()) return false;
        document.EndParagraph();
      }
      continue;
    }
    if (token == QXmlStreamReader::Characters && inBody && skipDepth == 0) {
      if (paragraphDepth > 0) {
        // white space in the character data is one blank, none at the start of a paragraph; longer
        // runs of blanks are text:s elements
        for (const QChar c : xml.text()) {
          if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
            // startedText is needed besides the test of paragraph, which is empty again after a
            // picture although the paragraph has begun. A line feed and two blanks before "a",
            // then two blanks and "b", give "a b".
            if (!collapsing && (!paragraph.isEmpty() || startedText)) paragraph += QLatin1Char(' ');
            collapsing = true;
            continue;
          }
          paragraph += c;
          collapsing = false;
          startedText = true;
        }
      } else if (!xml.isWhitespace()) {
        problem = "it holds text outside its paragraphs";
        return false;
      }
    }
  }
  // The loop also stops at an XML error, so this test must follow it; otherwise a truncated
  // content.xml would pass as a shorter document.
  if (xml.hasError()) {
    problem = "its content is no well-formed XML (" + xml.errorString().toStdString() + ")";
    return false;
  }
  if (!sawBody) {
    problem = "it holds no text body";
    return false;
  }
  return true;
}

}  // namespace

// The usual CRC-32 of zip and PNG, one table step per byte. The table is built at the first call.
// Empty data gives 0, and the text 123456789 gives 0xCBF43926.
std::uint32_t ZipCrc32(const std::string& data) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char ch : data) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Walks the local headers from the first byte and does not use the directory beyond checking that
// it begins where the entries end. After a failure, entries may still hold those read before it.
bool ReadStoredZip(const std::string& bytes, std::vector<TZipEntry>& entries, std::string* problem) {
  entries.clear();
  const auto fail = [problem](const std::string& why) {
    if (problem != nullptr) *problem = why;
    return false;
  };
  std::size_t at = 0;
  while (at + 4 <= bytes.size() && Get32(bytes, at) == 0x04034b50) {
    if (at + 30 > bytes.size()) return fail("a zip entry header runs past the end of the file");
    const std::uint32_t flags = Get16(bytes, at + 6), method = Get16(bytes, at + 8);
    const std::uint32_t crc = Get32(bytes, at + 14), size = Get32(bytes, at + 18);
    const std::uint32_t nameLength = Get16(bytes, at + 26), extraLength = Get16(bytes, at + 28);
    // Flag bit 3 means that checksum and sizes follow the data, so those in the header could not
    // be relied on to find its end.
    if (method != 0 || (flags & 0x08) != 0) return fail("a zip entry is compressed; only stored entries are read");
    const std::size_t dataStart = at + 30 + nameLength + extraLength;
    // The size is compared with the bytes left, so no sum can overflow; the first test must come
    // first to keep the subtraction from wrapping. In a file of 100 bytes with data from 90, a
    // size of 20 exceeds the 10 left and fails.
    if (dataStart > bytes.size() || size > bytes.size() - dataStart) return fail("a zip entry runs past the end of the file");
    TZipEntry e{bytes.substr(at + 30, nameLength), bytes.substr(dataStart, size)};
    if (ZipCrc32(e.Data) != crc) return fail("the zip entry " + e.Name + " does not match its checksum");
    entries.push_back(std::move(e));
    at = dataStart + size;
  }
  if (entries.empty()) return fail("the file is no zip archive");
  // the entries are followed by the central directory (or, without entries, its end record)
  if (at + 4 > bytes.size() || (Get32(bytes, at) != 0x02014b50 && Get32(bytes, at) != 0x06054b50))
    return fail("the zip archive ends before its directory");
  return true;
}

// Takes Windows-1252 text in which a line feed ends a paragraph and carriage returns are dropped:
// "a\r\nb" adds "a" to the current paragraph and "b" to a new one.
void TOdtDocument::InsertText(const std::string& text) {
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      EndParagraph();
      continue;
    }
    paragraphs_.back().Text += c;
  }
}

void TOdtDocument::EndParagraph() { paragraphs_.push_back(TParagraph{}); }

// On bad input returns false and changes nothing. The paragraph stays the current one, and it has
// room for one picture index, so a further picture needs EndParagraph before it.
bool TOdtDocument::InsertPicture(const std::string& png, int width, int height) {
  if (!IsPng(png) || width <= 0 || height <= 0) return false;
  pictures_.push_back({png, width, height});
  // the picture stands in the paragraph being written, which then ends
  paragraphs_.back().Picture = static_cast<int>(pictures_.size()) - 1;
  return true;
}

// Gives copies of the texts, with the paragraph being written as the last; one that holds just a
// picture gives an empty string.
std::vector<std::string> TOdtDocument::Paragraphs() const {
  std::vector<std::string> texts;
  for (const TParagraph& p : paragraphs_) texts.push_back(p.Text);
  return texts;
}

// Reads into a separate object and moves it to document at the very end, so a failure leaves the
// caller's document as it was.
bool TOdtDocument::Open(const std::string& path, TOdtDocument& document, std::string* problem) {
  const auto fail = [&](const std::string& why) {
    if (problem != nullptr) *problem = "The document " + path + " was not opened: " + why + ".";
    return false;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("the file cannot be read");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("the file cannot be read");
  std::vector<TZipEntry> entries;
  std::string why;
  if (!ReadStoredZip(bytes, entries, &why)) return fail(why);
  const std::string* mime = EntryNamed(entries, "mimetype");
  if (mime == nullptr || *mime != kOdtMimeType) return fail("it is no OpenDocument text document");
  const std::string* content = EntryNamed(entries, "content.xml");
  if (content == nullptr) return fail("it has no content.xml");
  TOdtDocument read;
  read.paragraphs_.clear();
  read.paragraphs_.push_back(TParagraph{});
  if (!ReadContent(*content, entries, read, why)) return fail(why);
  // the paragraph being written is the last one read when it is empty, else a new one after it
  // (a file of this program ends with that empty paragraph: it is not doubled)
  if (read.paragraphs_.size() > 1) {
    // ReadContent leaves an empty paragraph after the last one read. A file with just "Hi" gives
    // "Hi" and an empty one; saved and opened again it gives "Hi" and two empty ones, of which one
    // is removed here, so the count does not grow with each save.
    const TParagraph& last = read.paragraphs_[read.paragraphs_.size() - 2];
    if (last.Text.empty() && last.Picture < 0) read.paragraphs_.pop_back();
  }
  document = std::move(read);
  return true;
}

bool TOdtDocument::Save(const std::string& path, std::string* problem) const {
  std::string body;
  for (const TParagraph& p : paragraphs_) {
    body += "<text:p>" + ParagraphXml(p.Text);
    if (p.Picture >= 0) {
      const TPicture& pic = pictures_[static_cast<std::size_t>(p.Picture)];
      char size[96];
      // Three decimals are enough to get the pixels back: a width of 100 is written as 1.042in,
      // which is read as 100.03 and rounded to 100.
      std::snprintf(size, sizeof size, "svg:width=\"%.3fin\" svg:height=\"%.3fin\"", pic.Width / 96.0, pic.Height / 96.0);
      body += "<draw:frame draw:name=\"Picture" + std::to_string(p.Picture + 1) +
              "\" text:anchor-type=\"as-char\" " + size + "><draw:image xlink:href=\"Pictures/picture" +
              std::to_string(p.Picture + 1) + ".png\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>";
    }
    body += "</text:p>";
  }
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\">"
      "<office:body><office:text>" + body + "</office:text></office:body></office:document-content>\n";
  std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
      "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\" manifest:version=\"1.2\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>";
  // The mimetype entry must stay first and uncompressed, as OpenDocument lets programs recognise
  // the file type from the start of the archive.
  std::vector<TZipEntry> entries{{"mimetype", kOdtMimeType}, {"content.xml", content}};
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    // The number is the index plus 1, the same rule as for the image link in the body; the link,
    // manifest line and entry name must agree, or Open reports the picture as missing.
    const std::string name = "Pictures/picture" + std::to_string(i + 1) + ".png";
    manifest += "<manifest:file-entry manifest:full-path=\"" + name + "\" manifest:media-type=\"image/png\"/>";
    entries.push_back({name, pictures_[i].Png});
  }
  manifest += "</manifest:manifest>\n";
  entries.push_back({"META-INF/manifest.xml", manifest});
  const std::string zip = StoredZip(entries);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
  // Closing before the test writes out the buffered data, so a failure at that point, such as a
  // full disk, is reported too.
  out.close();
  if (!out) {
    if (problem != nullptr) *problem = "The document could not be written to " + path + ".";
    return false;
  }
  return true;
}

}  // namespace qor
