#include "core/lane/lane_cycle.h"

LaneState lane_next(LaneState state, LaneEvent event)
{
    using S = LaneState;
    using E = LaneEvent;
    // The operator's hand wins over everything; a fault holds until the
    // operator has looked: a lane that cleared itself would let the next
    // truck onto whatever caused it.
    if (event == E::TakeOver)
        return S::Manual;
    if (state == S::Manual || state == S::Fault)
        return event == E::Release ? S::Closed : state;
    switch (event) {
    case E::ModuleLost:
    case E::SensorStuck:
    case E::Unguarded:
    case E::OutOfRange:
    case E::WeighingTimeout:
    case E::WeighingFailed:
    case E::IdentityRefused:
        return S::Fault;
    default:
        break;
    }
    switch (state) {
    case S::Closed:
        return event == E::PlatformEmpty ? S::Ready : state;
    case S::Ready:
        // Green only while the scale says the platform is empty: a silent
        // indicator says nothing, so the entry closes.
        if (event == E::ReadingLost)
            return S::Closed;
        return event == E::VehicleOn ? S::Identifying : state;
    case S::Identifying:
        if (event == E::Identified)
            return S::Weighing;
        // Backed off unidentified: the visit ends without a weighing.
        return event == E::PlatformEmpty ? S::Ready : state;
    case S::Weighing:
        if (event == E::WeighingTaken)
            return S::Leaving;
        return event == E::PlatformEmpty ? S::Ready : state;
    case S::Leaving:
        return event == E::PlatformEmpty ? S::Ready : state;
    case S::Fault:
    case S::Manual:
        break;
    }
    return state;
}

LaneOutputs lane_outputs(LaneState state)
{
    LaneOutputs o;
    if (state == LaneState::Ready)
        o.entry_green = o.entry_open = true;
    if (state == LaneState::Leaving)
        o.exit_green = o.exit_open = true;
    return o;
}

QString lane_state_text(LaneState state)
{
    switch (state) {
    case LaneState::Closed:
        return QString::fromUtf8("oczekiwanie na pusty pomost");
    case LaneState::Ready:
        return QString::fromUtf8("wjazd wolny");
    case LaneState::Identifying:
        return QString::fromUtf8("identyfikacja");
    case LaneState::Weighing:
        return QString::fromUtf8("ważenie");
    case LaneState::Leaving:
        return QString::fromUtf8("wyjazd wolny");
    case LaneState::Fault:
        return QString::fromUtf8("awaria");
    case LaneState::Manual:
        return QString::fromUtf8("obsługa ręczna");
    }
    return {};
}
