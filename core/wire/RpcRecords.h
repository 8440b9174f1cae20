#pragma once
// Every RPC request and reply record, for code that handles many RPCs (the RPC controller, the
// server's RPC service).
#include "core/wire/AccountEnums.h"
#include "core/wire/AccountRecords.h"
#include "core/wire/RpcAccountRecords.h"
#include "core/wire/RpcGameInfoRecords.h"
#include "core/wire/RpcLeaderboardRecords.h"
#include "core/wire/RpcLobbyRecords.h"
#include "core/wire/RpcNames.h"
#include "core/wire/RpcRequest.h"
#include "core/wire/RpcWalletRecords.h"
