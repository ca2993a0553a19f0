#pragma once

#include <QByteArray>
#include <QString>

// A registration read by a camera and pushed to the station over HTTP.
struct PlateEvent
{
    QString plate;      // as read, in capitals, spaces kept
    QString camera;     // the camera's name or address, when it says
    QByteArray picture; // a JPEG of the vehicle or the plate, when sent
};

struct PlateParse
{
    PlateEvent event;
    QString error; // empty when the event was understood
    bool ok() const { return error.isEmpty(); }
};

// Two forms are taken:
// - generic JSON (application/json): {"plate": "KR 12345", "camera": "brama",
//   "picture": "<JPEG in base64>"}; only "plate" is required;
// - the ANPR event notification of ISAPI cameras: the XML alone
//   (EventNotificationAlert with eventType ANPR and ANPR/licensePlate), or
//   multipart/form-data with that XML in one part and the pictures as
//   image/jpeg parts (the first one is kept).
// Anything else, or a plate that is empty or could not stand in a record,
// is refused with the reason; nothing is taken from a refused event.
PlateParse parse_plate_event(const QByteArray &content_type, const QByteArray &body);
