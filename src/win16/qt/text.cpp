#include "qt/text.h"

#include <QStringDecoder>
#include <cstring>

namespace win16::qt {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; its five holes stay as they are.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromWindows1252(const char* text, size_t length) {
    QString out;
    out.reserve(static_cast<qsizetype>(length));
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out.append(c >= 0x80 && c < 0xA0 ? QChar(kHigh[c - 0x80]) : QChar(c));
    }
    return out;
}

}  // namespace

QString FromAnsi(const char* text, int length) {
    if (!text) return {};
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(QByteArrayView(text, static_cast<qsizetype>(n)));
    if (!utf8.hasError()) return decoded;
    return FromWindows1252(text, n);
}

QString FromAnsi(const std::string& text) { return FromAnsi(text.data(), static_cast<int>(text.size())); }

std::string ToAnsi(const QString& text) { return text.toStdString(); }

}  // namespace win16::qt
