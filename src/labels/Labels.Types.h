// The kept entry records: one plain record per label kind, held by the main
// window for the whole run so that the next job of a kind starts from the
// last one. Nothing is written to disk.
#pragma once

#include <cstdint>
#include <string>

#include "labels/Currency.h"

namespace qm {

// 3M drawer labels
struct TRec_3MDrawer {
    std::string StacA;
    std::string StacB;
    std::string Route = "OFSO";
    std::int32_t CableID = 1;
    std::int32_t Fibers = 24;
    std::string RemStac;
    std::int32_t RemStartFib = 1;
    std::int32_t RemFibers = 12;
    TCurrency Distance;                 // kilometres
    std::int32_t DrawerNo = 2;
    bool CableInfo = true;
    bool EndPointInfo = true;
    bool DrawerInfo = true;
};

// Patch tails labels
struct TRec_Tails {
    std::string Traffic;
    std::string Circuit;
    std::string SysSys;
    std::string SysRem;
    std::uint8_t FirstPort = 0;         // 0 "TXO to first port", 1 "RXI to first port", 2 "To System"
    std::string ThreeMSys;
    std::string ThreeMRem;
    bool Swapped = false;
    std::string EquipType;
    bool SystemTails = true;
    bool ThreeMLabels = true;
    bool DrawerLabels = true;
};

enum TRoute : std::uint8_t { rA, rB };
inline constexpr const char* RouteText[] = {"ROUTE-A", "ROUTE-B"};

// IFC cable labels
struct TRec_IFC {
    std::string RackA;
    std::int32_t ShelfA = 1;
    std::int32_t FaceA = 0;
    std::int32_t TFNo = 1;
    TRoute Route = rA;
    std::int32_t Fibers = 48;
    std::int32_t FaceB = 0;
    std::int32_t ShelfB = 1;
    std::string RackB;
};

// ATN shelf labels
struct TRec_ATN {
    std::int32_t Shelf = 1;
    std::string NodeID;
    std::string NodeIP;
};

// NG shelf labels
struct TRec_NG {
    std::int32_t Shelf = 1;
    std::string NodeID;
    std::string NodeIP;
    std::string ManIP;
    std::string Mask;
};

// SAS-D labels
struct TRec_SASD {
    std::int32_t Shelf = 1;
    std::string NodeID;
    std::string NodeIP;
    std::int32_t VLAN = 1;
    std::string Circuit;
    std::string Serial;
    std::string Faults = "10214";
};

enum TE1BlockType : std::uint8_t { btKrone, btKroneNC, btQuante, btQuanteNC };

// General 2Mbps labels
struct TRec_E1sGeneral {
    std::string SysName;
    std::string SysPos;
    std::int32_t FirstCard = 1;
    std::int32_t PortsPerCard = 16;
    std::int32_t TotalPorts = 32;
    std::int32_t PortsCountFrom = 1;
    TE1BlockType BlockType = btKrone;
    std::int32_t FirstRxiPos = 1;
    std::int32_t FirstTxoPos = 1;
};

// Tie cable labels
struct TRec_TieCable {
    std::string RackA;
    std::int32_t PosA = 1;
    std::string CableName;
    std::int32_t NumTies = 1;
    std::int32_t BlockType = 0;         // 0 "Krone", 1 "Quante"
    std::int32_t PosB = 1;
    std::string RackB;
};

// Martis subs tie labels
struct TRec_MartisSubs {
    std::string Node;
    std::string MdfPos;
    std::int32_t TpPos = 1;
    std::int32_t StartTie = 1;
    std::int32_t NumTies = 50;
    std::int32_t BlockType = 0;         // 0 "Krone", 1 "Quante"
};

} // namespace qm
