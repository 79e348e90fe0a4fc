// What every layer under the engine's operations shares of one station's engine: the file layer,
// the station's network settings and region locks, the modelled DOS heap and the page stack. The
// engine's state (core/engine_state.h) adds the operation status and the open-table list on top.
#pragma once

#include "isam/file/file_layer.h"
#include "isam/file/network_layer.h"
#include "isam/pager/heap_model.h"
#include "isam/pager/page_stack.h"

namespace isam {

struct Pager {
  NetworkLayer network;  // NetType, StationNumber, MaxStations, lock retries
  PageStack pages;
  HeapModel heap;
  FileLayer files;
};

}  // namespace isam
