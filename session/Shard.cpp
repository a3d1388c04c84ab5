/*
 * Cuts one part out of a whole list, keeping each picture paired with its planned destination.
 */
#include "session/Shard.h"

namespace lumora {

TShardPlan PlanShard(const std::vector<std::string>& wholeList, const TJobOptions& options, TShard shard) {
    return TakeShard(wholeList, PlanDestinations(wholeList, options), shard);
}

TShardPlan TakeShard(const std::vector<std::string>& wholeList, std::vector<TDestination> destinations,
                     TShard shard) {
    TShardPlan plan;
    // Both lists are read at i, so destinations must be as long as wholeList; Index 1 of Count 3
    // takes 1, 4, 7.
    for (size_t i = 0; i < wholeList.size(); ++i)
        if (shard.Holds(i)) {
            plan.Pictures.push_back(wholeList[i]);
            plan.Destinations.push_back(std::move(destinations[i]));
        }
    return plan;
}

} // namespace lumora
