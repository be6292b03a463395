/*
 * Turns stamps into clipboard mime data and back. Writing stores both the private byte form and
 * plain text. Reading takes the private form first and falls back on the text. The last two
 * functions apply this to the application clipboard.
 */
#include "MapClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

const char* const StampMimeType = "application/x-pebblewick-cells";

QMimeData* StampMimeData(const TStamp& stamp) {
    // Created without a parent; the clipboard takes ownership once setMimeData is given it.
    auto* data = new QMimeData;
    const std::string bytes = StampBytes(stamp);
    data->setData(StampMimeType, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The map characters are ASCII.
    data->setText(QString::fromLatin1(StampText(stamp)));
    return data;
}

std::optional<TStamp> StampFromMimeData(const QMimeData* data) {
    if (!data) return std::nullopt;
    if (data->hasFormat(StampMimeType)) {
        const QByteArray bytes = data->data(StampMimeType);
        // Bytes that StampFromBytes rejects fall through to the text form.
        if (auto s = StampFromBytes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) return s;
    }
    if (!data->hasText()) return std::nullopt;
    // Characters outside Latin-1 are no map characters: they become '?', which fails.
    return StampFromText(data->text().toLatin1().toStdString());
}

void PutStampOnClipboard(const TStamp& stamp) { QGuiApplication::clipboard()->setMimeData(StampMimeData(stamp)); }

std::optional<TStamp> StampFromClipboard() { return StampFromMimeData(QGuiApplication::clipboard()->mimeData()); }
