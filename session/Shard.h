#pragma once

#include "pipeline/core/JobOptions.h"
#include "pipeline/output/DestinationRule.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lumora {

// One of Count parts of a list of pictures, numbered from 0. Picture i of the whole list belongs to part
// i mod Count: the rule needs nothing but the list, so every machine that reads the same list computes the
// same parts, and the parts are disjoint and hold every picture once. Dealing the pictures out in turn also
// spreads a folder of large pictures over all parts.
struct TShard {
    size_t Index = 0;
    size_t Count = 1;

    bool Holds(size_t position) const { return position % Count == Index; }
};

// The pictures of one part and their destinations.
struct TShardPlan {
    std::vector<std::string> Pictures;
    std::vector<TDestination> Destinations;
};

// The part of the whole list with destinations planned over the whole list, so that two parts never write to
// one destination, and a copy never lands on an original that another part reads.
TShardPlan PlanShard(const std::vector<std::string>& wholeList, const TJobOptions& options, TShard shard);

// The same with the destinations of the whole list planned beforehand, in list order.
TShardPlan TakeShard(const std::vector<std::string>& wholeList, std::vector<TDestination> wholeDestinations,
                     TShard shard);

} // namespace lumora
