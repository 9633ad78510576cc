#include "ibbs/exchange.h"

namespace tav {

void runOutbound(RunContext&) {}

void runInbound(RunContext&) {}

}  // namespace tav
