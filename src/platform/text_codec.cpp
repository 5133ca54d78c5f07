#include "platform/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace qor::platform {

namespace {

constexpr const char* kCodecName = "windows-1252";

// The converters are stateful; one pair per thread, reset before each use. A Qt built without the
// Windows-1252 tables falls back to Latin-1, which agrees everywhere except 0x80 to 0x9F.
QStringDecoder& Decoder() {
  thread_local QStringDecoder decoder = [] {
    QStringDecoder d(kCodecName, QStringConverter::Flag::Stateless);
    return d.isValid() ? std::move(d) : QStringDecoder(QStringConverter::Latin1);
  }();
  decoder.resetState();
  return decoder;
}

QStringEncoder& Encoder() {
  thread_local QStringEncoder encoder = [] {
    QStringEncoder e(kCodecName, QStringConverter::Flag::Stateless);
    return e.isValid() ? std::move(e) : QStringEncoder(QStringConverter::Latin1);
  }();
  encoder.resetState();
  return encoder;
}

}  // namespace

QString FromWindows1252(const std::string& text) {
  if (text.empty()) return {};
  QStringDecoder& decoder = Decoder();
  return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

std::string ToWindows1252(const QString& text) {
  if (text.isEmpty()) return {};
  QStringEncoder& encoder = Encoder();
  QByteArray bytes = encoder.encode(text);
  // The converter puts the control character 0x1A in place of some characters it cannot encode.
  if (!encoder.hasError() && bytes.size() == text.size() && !bytes.contains('\x1A')) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  // Some character has no Windows-1252 code: encode character by character and put "?" in its place.
  std::string result;
  result.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    qsizetype length = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) length = 2;
    QStringEncoder& one = Encoder();
    QByteArray b = one.encode(QStringView(text).mid(i, length));
    if (one.hasError() || b.size() != 1 || (b[0] == '\x1A' && text[i] != QChar(0x1A))) {
      result += '?';
    } else {
      result += b[0];
    }
    i += length - 1;
  }
  return result;
}

}  // namespace qor::platform
