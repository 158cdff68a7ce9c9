#pragma once

#include "exchange/exchangeset.h"
#include "sequence/sequencepattern.h"

namespace vantoro {

/// The pattern `name` made from a sequence read and drawn: one step per
/// figure with its call and time, each showing its own picture with the
/// figure script beside it (numbered from 1; storing gives them free numbers).
exchange::ExchangeSet sequenceSet(const sequence::PatternResult &built, const QString &name);

} // namespace vantoro
