/*
 * Two plugin entry points, each passing straight through. Plate reception goes to
 * listen_for_plates. A Modbus link is a new ModbusLink, which starts connecting and polling from
 * its constructor.
 */
#include "lane/lane_module.h"

#include "lane/modbus_link.h"
#include "lane/plate_receiver.h"

std::unique_ptr<PlateReceiver> LaneModule::receive_plates(const PlateListenSettings &settings,
                                                          QObject *context, PlateHandler handle,
                                                          QString *why)
{
    return listen_for_plates(settings, context, std::move(handle), why);
}

std::unique_ptr<LaneLink> LaneModule::open_modbus(const LaneLinkSettings &settings,
                                                  const QList<int> &inputs, QObject *context,
                                                  LaneLinkHandlers handlers)
{
    // The caller owns the link; destroying it stops its timers and aborts its socket.
    auto link = std::make_unique<ModbusLink>(settings, inputs, context, std::move(handlers));
    return link;
}
