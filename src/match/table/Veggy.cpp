/*
 * Answers a click on a vegetable with its eating sound.
 */
#include "match/table/Veggy.h"

#include "match/MatchServices.h"

namespace qz {

void Veggy::OnClick() {
    MatchServices::PlayEatSE(SE_ID::Veggy);
}

}  // namespace qz
