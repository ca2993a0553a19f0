#pragma once

#include "core/lane/lane_link.h"

#include <QObject>

// The lane module's one object: the Modbus TCP client of a lane's I/O
// module. Loaded by QPluginLoader when a station with a lane starts it.
class LaneModule : public QObject, public LaneIoModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WAGA_LANE_IO_IID)
    Q_INTERFACES(LaneIoModule)
public:
    std::unique_ptr<LaneLink> open_modbus(const LaneLinkSettings &settings,
                                          const QList<int> &inputs, QObject *context,
                                          LaneLinkHandlers handlers) override;
    std::unique_ptr<PlateReceiver> receive_plates(const PlateListenSettings &settings,
                                                  QObject *context, PlateHandler handle,
                                                  QString *why) override;
};
