#include "rounds/round_state.h"

namespace rounds {

MatchStats matchStats;

}  // namespace rounds
