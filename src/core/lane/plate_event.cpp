#include "core/lane/plate_event.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QXmlStreamReader>

namespace {

// The registration field of a record is 15 characters; a longer text is no
// plate, and separators of the record files must never get into one.
constexpr qsizetype kPlateMax = 15;

QString plate_problem(const QString &plate)
{
    if (plate.trimmed().isEmpty())
        return QString::fromUtf8("brak numeru rejestracyjnego");
    if (plate.size() > kPlateMax)
        return QString::fromUtf8("numer rejestracyjny dłuższy niż %1 znaków").arg(kPlateMax);
    for (const QChar c : plate) {
        if (!c.isLetterOrNumber() && c != QLatin1Char(' ') && c != QLatin1Char('-'))
            return QString::fromUtf8("niedozwolony znak w numerze rejestracyjnym: \"%1\"")
                .arg(plate);
    }
    return {};
}

PlateParse from_json(const QByteArray &body)
{
    PlateParse out;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        out.error =
            QString::fromUtf8("zdarzenie nie jest poprawnym obiektem JSON: %1")
                .arg(error.error != QJsonParseError::NoError ? error.errorString()
                                                             : QStringLiteral("not an object"));
        return out;
    }
    const QJsonObject o = doc.object();
    if (!o.value(QLatin1String("plate")).isString()) {
        out.error = QString::fromUtf8("w zdarzeniu brak pola \"plate\" z tekstem");
        return out;
    }
    out.event.plate = o.value(QLatin1String("plate")).toString().trimmed().toUpper();
    out.event.camera = o.value(QLatin1String("camera")).toString();
    if (o.contains(QLatin1String("picture"))) {
        const auto decoded =
            QByteArray::fromBase64Encoding(o.value(QLatin1String("picture")).toString().toLatin1(),
                                           QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || !decoded.decoded.startsWith("\xFF\xD8")) {
            out.error = QString::fromUtf8("pole \"picture\" nie jest obrazem JPEG w base64");
            return out;
        }
        out.event.picture = decoded.decoded;
    }
    return out;
}

PlateParse from_isapi_xml(const QByteArray &xml)
{
    PlateParse out;
    QXmlStreamReader r(xml);
    QString event_type;
    QString plate;
    bool has_plate = false;
    QStringList path;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path << r.name().toString();
            if (path.size() == 2 && r.name() == QLatin1String("eventType"))
                event_type = r.readElementText().trimmed();
            else if (path.size() == 2 && r.name() == QLatin1String("ipAddress"))
                out.event.camera = r.readElementText().trimmed();
            else if (path.size() == 3 && path[1] == QLatin1String("ANPR") &&
                     r.name() == QLatin1String("licensePlate")) {
                plate = r.readElementText().trimmed();
                has_plate = true;
            } else
                continue;
            path.removeLast(); // readElementText ended the element
        } else if (token == QXmlStreamReader::EndElement) {
            if (!path.isEmpty())
                path.removeLast();
        }
    }
    if (r.hasError()) {
        out.error = QString::fromUtf8("zdarzenie nie jest poprawnym XML: %1").arg(r.errorString());
        return out;
    }
    if (event_type.compare(QLatin1String("ANPR"), Qt::CaseInsensitive) != 0 || !has_plate) {
        out.error = QString::fromUtf8("zdarzenie XML nie jest odczytem tablicy (eventType ANPR, "
                                      "ANPR/licensePlate)");
        return out;
    }
    out.event.plate = plate.toUpper();
    return out;
}

struct Part
{
    QByteArray type;
    QByteArray body;
};

QList<Part> multipart_parts(const QByteArray &content_type, const QByteArray &body, bool *ok)
{
    QList<Part> parts;
    *ok = false;
    const qsizetype b = content_type.indexOf("boundary=");
    if (b < 0)
        return parts;
    QByteArray boundary = content_type.mid(b + 9);
    if (const qsizetype semi = boundary.indexOf(';'); semi >= 0)
        boundary.truncate(semi);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--") {
            *ok = true;
            return parts;
        }
        const qsizetype head_end = body.indexOf("\r\n\r\n", at);
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        if (head_end < 0 || next < 0 || head_end > next)
            return parts;
        Part part;
        for (const QByteArray &line : body.mid(at, head_end - at).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-type:"))
                part.type = l.mid(13).trimmed().toLower();
        }
        part.body = body.mid(head_end + 4, next - head_end - 4);
        parts << part;
        at = next + 2;
    }
    return parts;
}

} // namespace

PlateParse parse_plate_event(const QByteArray &content_type, const QByteArray &body)
{
    const QByteArray type = content_type.trimmed().toLower();
    PlateParse out;
    if (type.startsWith("application/json")) {
        out = from_json(body);
    } else if (type.startsWith("application/xml") || type.startsWith("text/xml")) {
        out = from_isapi_xml(body);
    } else if (type.startsWith("multipart/form-data")) {
        bool ok = false;
        const QList<Part> parts = multipart_parts(content_type.trimmed(), body, &ok);
        if (!ok) {
            out.error = QString::fromUtf8("zdarzenie multipart bez poprawnych granic części");
            return out;
        }
        const Part *xml = nullptr;
        const Part *jpeg = nullptr;
        for (const Part &p : parts) {
            if (!xml && p.body.contains("<EventNotificationAlert"))
                xml = &p;
            else if (!jpeg && p.type.startsWith("image/jpeg") && p.body.startsWith("\xFF\xD8"))
                jpeg = &p;
        }
        if (!xml) {
            out.error = QString::fromUtf8("w zdarzeniu multipart brak części XML z odczytem");
            return out;
        }
        out = from_isapi_xml(xml->body);
        if (out.ok() && jpeg)
            out.event.picture = jpeg->body;
    } else {
        out.error = QString::fromUtf8("nieobsługiwany typ zdarzenia \"%1\" (oczekiwano "
                                      "application/json, application/xml lub multipart/form-data)")
                        .arg(QString::fromLatin1(content_type));
        return out;
    }
    if (out.ok())
        out.error = plate_problem(out.event.plate);
    if (!out.ok())
        out.event = {};
    return out;
}
