/*
 * Puts converting streams in front of standard output and error, so that Windows-1252 text reaches
 * the terminal as UTF-8. ConvertStandardStreamsToUtf8 swaps stdout and stderr for glibc cookie
 * streams; when one is flushed, WriteConverted passes the buffer through ConsoleText and writes
 * the result to the descriptor. The first failed write to standard output leaves its error number
 * in g_outputError, which FinishStandardOutput reports after the last flush.
 */
#include "platform/console_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QtGlobal>

#include "platform/text_codec.h"

namespace qor::platform {

namespace {

// Length of the valid UTF-8 sequence starting at text[i] (lead byte above 127), or 0.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned minimum = 0;
  // Leads 0xC0 and 0xC1 could only begin overlong forms, and those from 0xF5 up lie beyond
  // U+10FFFF; 0x80 to 0xBF only continue a sequence.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop, which can then read every continuation byte without passing the end.
  if (i + length > text.size()) return 0;
  // The mask drops the length bits of the lead: E2 82 AC has length 3 and mask 0x0F, so code goes
  // 0x2, 0x82, 0x20AC (the euro sign).
  unsigned code = lead & (0xFFu >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 gives 0, below 0x800) and the surrogates.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// A run of bytes above 127 that is UTF-8 throughout.
bool RunIsUtf8(const std::string& text, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end;) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0 || i + length > end) return false;
    i += length;
  }
  return true;
}

// One write may take only part of the data, so the loop goes on from where it stopped; on failure
// errno still holds the cause for the caller.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The system's error number of the first write to standard output that failed (0: none).
int g_outputError = 0;

ssize_t WriteConverted(void* cookie, const char* data, std::size_t size) {
  const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(cookie));
  // Plain ASCII is its own UTF-8.
  bool ascii = true;
  for (std::size_t i = 0; i < size && ascii; ++i) ascii = static_cast<unsigned char>(data[i]) < 0x80;
  const std::string out = ascii ? std::string() : ConsoleText(std::string(data, size));
  const bool written = ascii ? WriteAll(fd, data, size) : WriteAll(fd, out.data(), out.size());
  if (!written && fd == STDOUT_FILENO && g_outputError == 0) g_outputError = errno != 0 ? errno : EIO;
  // The stream counts its own bytes, so success returns the size before conversion: a lone E9 is
  // written as two bytes but counts as one.
  return written ? static_cast<ssize_t>(size) : -1;
}

FILE* ConvertingStream(int fd) {
  cookie_io_functions_t functions{};
  functions.write = WriteConverted;
  FILE* stream = fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "w", functions);
  // whole lines reach the conversion, so a UTF-8 sequence is never cut between two writes
  if (stream != nullptr) std::setvbuf(stream, nullptr, _IOLBF, 1U << 16U);
  return stream;
}

}  // namespace

std::string ConsoleText(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      std::size_t end = i + 1;
      while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
      out.append(text, i, end - i);
      i = end;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    // A run is judged as a whole: C3 A9 alone is kept, but C3 A9 E9 is not valid throughout, so
    // all three bytes are decoded as Windows-1252.
    if (RunIsUtf8(text, i, end))
      out.append(text, i, end - i);
    else
      out += FromWindows1252(text.substr(i, end - i)).toStdString();
    i = end;
  }
  return out;
}

int FinishStandardOutput() {
  const int error = errno;
  // Cleared so that an error left by some earlier call is not taken for one of this flush; the old
  // value comes back on success.
  errno = 0;
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  if (!failed) {
    errno = error;
    return 0;
  }
  if (g_outputError != 0) return g_outputError;
  return errno != 0 ? errno : EIO;
}

void ConvertStandardStreamsToUtf8() {
  // What the old streams still hold must go out before the new ones write to the same descriptors,
  // or the output would change order.
  std::fflush(stdout);
  std::fflush(stderr);
  if (FILE* out = ConvertingStream(STDOUT_FILENO)) stdout = out;
  if (FILE* err = ConvertingStream(STDERR_FILENO)) stderr = err;
}

void QuietLibraryMessages() {
  const char* wanted = std::getenv("QOR_QT_MESSAGES");
  if (wanted != nullptr && *wanted != '\0') return;
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
  });
}

}  // namespace qor::platform
