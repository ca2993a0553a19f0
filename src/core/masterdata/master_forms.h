#pragma once

#include "core/masterdata/client_record.h"
#include "core/masterdata/material_record.h"
#include "core/settings/messages.h"

#include <QString>

// What the editors of clients, materials and vehicles check on OK, in the
// order the operator meets the messages. The first failure is reported with
// the field to put the focus back into; nothing is written here.

// --- clients ---------------------------------------------------------------

enum class ClientField
{
    None,
    Code,
    Shortname,
    Name,
    Nip
};
struct ClientCheck
{
    QString message; // empty when the client may be stored
    ClientField focus = ClientField::None;
    // A doubt the operator may overrule (a NIP whose check digit does not
    // agree): asked about before storing, with the focus on `focus`.
    QString question;
};

// A Polish NIP: ten digits, with dashes or spaces between them and an
// optional "PL" before them, the last digit the check digit of the other
// nine. A number with another country's two letters is not checked.
enum class NipCheck
{
    Empty,
    Valid,
    NotDigits,
    WrongCheckDigit
};
NipCheck check_nip(const QString &nip);
// `reachable`: the shared data folder can be reached.
ClientCheck check_client(const client_record &client, bool reachable, const MessageTable &messages);

// --- materials -------------------------------------------------------------

// The material editor's fields as typed.
struct MaterialForm
{
    QString code;
    QString name;
    QString price_net;
    QString vat;
    QString minimum;
    QString stock;
    bool observed = false;
    QString card_code;
};

// The form of a stored material, as the editor shows it.
MaterialForm material_form(const m_record &material, int decimals);

enum class MaterialField
{
    None,
    Code,
    Name,
    Minimum,
    Stock,
    PriceNet,
    CardCode
};
struct MaterialCheck
{
    QString message;
    MaterialField focus = MaterialField::None;
    // When accepted: the form with its numbers rewritten (prices with 2
    // decimals, masses with the mass decimals) and the record to store.
    MaterialForm form;
    m_record material;
};
// The card code is checked only while a card reader is configured: the
// operator cannot see it otherwise, and its stored value is kept as it is.
MaterialCheck check_material(const MaterialForm &form, bool reachable, bool card_reader,
                             int decimals, const MessageTable &messages);

// The gross price of a net price text and a VAT text: net x (rate / 100 + 1),
// the rate being the VAT text as a whole number when it begins with a digit,
// else 0 ("zw."). An empty net price counts as 0.
struct GrossPrice
{
    bool ok = false; // false: the net price is no price (`refusal` says why)
    QString text;    // 2 decimals, "."
    QString refusal; // what is wrong with the net price, in the operator's words
    // A sign typed first: no price yet, and nothing wrong yet either.
    bool unfinished = false;
};
// A material's price is what is paid or charged for it, never below zero.
GrossPrice gross_price(const QString &net_text, const QString &vat, const MessageTable &messages);

// --- vehicles --------------------------------------------------------------

// The nine texts of a pojazdy.txt line, in the editor's terms.
struct VehicleForm
{
    QString registry;
    QString driver;
    QString client_name;
    QString client_address;
    QString client_code;
    QString client_nip;
    QString client_shortname;
    QString client_regon;
    QString card;

    bool operator==(const VehicleForm &) const = default;
};
VehicleForm vehicle_form(const QString &line);
QString vehicle_line(const VehicleForm &vehicle);

enum class VehicleField
{
    None,
    Registry,
    Driver,
    ClientCode
};
struct VehicleCheck
{
    QString message;
    VehicleField focus = VehicleField::None;
};
VehicleCheck check_vehicle(const VehicleForm &vehicle, const MessageTable &messages);

// A registration as the vehicle editor stores it: a to z in capitals, every
// other character (Polish letters included) as typed.
QString registration_capitals(QString registry);
