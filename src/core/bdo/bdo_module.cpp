#include "core/bdo/bdo_module.h"

#include "core/bdo/bdo_client.h"
#include "core/store/program_module.h"

BdoClient *bdo_client(QString *why)
{
    // Once per run: a module that failed to load will not load later either.
    static const ProgramModule loaded =
        load_program_module("libwaga_bdo.so", QStringLiteral("BDO"));
    if (why)
        *why = loaded.why;
    return qobject_cast<BdoClient *>(loaded.instance);
}
