#pragma once
// The routine selectors whose work is one operation named alike on the group, the process type
// and (FWD) the process. One row per selector:
//   X(selector, operation, route, lock rule, default, number of host arguments, (host argument types))
// route FWD: the group finds the type by the first argument, the type the process by the second;
//       FWDH: as FWD, with the process's operation written out in CProcess;
//       TYP: the type answers (its operation gets the arguments after the type id);
//       TYPH: the type answers with an operation written out in CProcessType (and, where it
//       forwards, the process's in CProcess).
// lock  LK: the group's lock while the flag is non-zero; LK98: only above 98 (selectors 0 and 47);
//       LK99: only above 99 (105, 144).
// default: the group interface's answer, from RtasDefault (ZE<k> clears the k-th argument from
//       the end, ZE<1> the last; ONE sets the last to 1; ZZ clears the last two).
// The routines not in this table (the group's own operations, the specifier packing of 90, 96,
// 97, 121, 131, 138 and 175, the pointer results of 73 and 74, 14, 98, the empty routines and
// the refused selectors) are written out in RtasRoutines.h and PlugInEntry.cpp.

#include "PlugInHostTypes.h"

using u32 = uint32_t;
using i32 = int32_t;
using i16 = int16_t;
using u8 = uint8_t;

#define RTAS_SELECTOR_TABLE(X) \
    X(0, UpdateView, FWDH, LK98, R0, 3, (u32, i32, Rect*)) \
    X(1, MouseDown, FWDH, LK, R0, 3, (u32, i32, EventRecord*)) \
    X(2, KeyDown, FWDH, LK, R0, 4, (u32, i32, EventRecord*, u8*)) \
    X(3, HandleIdleEvent, FWDH, LK, R0, 3, (u32, i32, EventRecord*)) \
    X(4, GetViewRect, FWDH, LK, R0, 3, (u32, i32, Rect*)) \
    X(8, ActivateView, FWDH, LK, R0, 2, (u32, i32)) \
    X(9, DeactivateView, FWDH, LK, R0, 2, (u32, i32)) \
    X(10, GetNumInputs, TYPH, LK, ZE<1>, 3, (u32, i32, i16*)) \
    X(15, HandleSelector15, FWD, LK, R0, 3, (u32, i32, EventRecord*)) \
    X(17, GetNumOutputs, TYPH, LK, ZE<1>, 3, (u32, i32, i16*)) \
    X(23, SetGatedValue1, FWDH, LK, R0, 3, (u32, i32, i16)) \
    X(24, SetGatedValue2, FWDH, LK, R0, 3, (u32, i32, i16)) \
    X(25, HandleSelector25, TYP, LK, ZE<1>, 2, (u32, i32*)) \
    X(27, IsInputConnected, FWDH, LK, ZE<1>, 4, (u32, i32, i32, u8*)) \
    X(28, IsOutputFree, FWDH, LK, ONE, 4, (u32, i32, i32, u8*)) \
    X(29, IsOutputConnected, FWDH, LK, ZE<1>, 4, (u32, i32, i32, u8*)) \
    X(30, ConnectInput, FWD, LK, R0, 4, (u32, i32, i32, SFicPortConnection*)) \
    X(31, ConnectOutput, FWD, LK, R0, 4, (u32, i32, i32, SFicPortConnection*)) \
    X(32, DisconnectInput, FWD, LK, R0, 3, (u32, i32, i32)) \
    X(33, DisconnectOutput, FWD, LK, R0, 3, (u32, i32, i32)) \
    X(39, SetBypass, FWD, LK, R0, 4, (u32, i32, i32, u8)) \
    X(40, GetNumControls, FWDH, LK, ZE<1>, 3, (u32, i32, i16*)) \
    X(41, IsControlAutomatable, FWDH, LK, ZE<1>, 4, (u32, i32, i32, i16*)) \
    X(42, GetControlNumSteps, FWDH, LK, ZE<1>, 4, (u32, i32, i32, i32*)) \
    X(44, GetControlName, FWDH, LK, ZE<1>, 4, (u32, i32, i32, char*)) \
    X(45, GetControlValue, FWDH, LK, ZE<1>, 4, (u32, i32, i32, i32*)) \
    X(46, SetControlValue, FWDH, LK, R0, 4, (u32, i32, i32, i32)) \
    X(47, SetView, FWDH, LK98, R0, 3, (u32, i32, OpaqueGrafPtr*)) \
    X(48, MoveView, FWDH, LK, R0, 3, (u32, i32, Point)) \
    X(49, SetAutoTimeRampData, FWD, LK, R0, 4, (u32, i32, i32, SFicAutoTimeRampData*)) \
    X(50, HandleSelector50, FWD, LK, R0, 4, (u32, i32, i32, u8)) \
    X(51, IsBypassed, FWD, LK, ZE<1>, 4, (u32, i32, i32, u8*)) \
    X(52, HandleSelector52, FWD, LK, ZE<1>, 4, (u32, i32, i32, u8*)) \
    X(53, GetNumMeters, FWD, LK, ZE<1>, 3, (u32, i32, i32*)) \
    X(54, GetMeterValue, FWD, LK, ZE<1>, 4, (u32, i32, i32, i32*)) \
    X(55, GetMeterInfo, FWD, LK, R0, 4, (u32, i32, i32, char*)) \
    X(59, HandleSelector59, TYP, LK, R0, 5, (u32, i32, i32, i32, i16*)) \
    X(62, GetNumChunks, FWD, LK, R0, 3, (u32, i32, i32*)) \
    X(63, GetChunkIDByIndex, FWDH, LK, R0, 4, (u32, i32, i32, u32*)) \
    X(64, GetChunkName, FWDH, LK, R0, 4, (u32, i32, u32, u8*)) \
    X(65, GetChunkSize, FWDH, LK, R0, 4, (u32, i32, u32, i32*)) \
    X(66, GetChunk, FWDH, LK, R0, 4, (u32, i32, u32, SFicPlugInChunk*)) \
    X(67, SetChunk, FWDH, LK, R0, 4, (u32, i32, u32, SFicPlugInChunk*)) \
    X(71, HandleSelector71, FWD, LK, R0, 4, (u32, i32, i32, u8)) \
    X(79, HandleSelector79, TYP, LK, ZE<1>, 2, (u32, i16*)) \
    X(80, HandleSelector80, FWD, LK, ZE<1>, 3, (u32, i32, i16*)) \
    X(81, IncrementControlValue, FWDH, LK, R0, 4, (u32, i32, i32, i32)) \
    X(82, GetControlReserved1, FWDH, LK, ZE<1>, 4, (u32, i32, i32, i32*)) \
    X(85, GetProcessNameID, FWDH, LK, ZE<1>, 3, (u32, i32, void**)) \
    X(86, GetControlNameID, FWDH, LK, ZE<1>, 4, (u32, i32, i32, void**)) \
    X(87, ChooseControl, FWDH, LK, R0, 4, (u32, i32, Point, i32*)) \
    X(88, IsControlContinuous, FWDH, LK, ONE, 4, (u32, i32, i32, i32*)) \
    X(89, GetControlReserved2, FWDH, LK, ZE<1>, 4, (u32, i32, i32, i32*)) \
    X(90, GetControlValueText, FWDH, LK, ZE<2>, 6, (u32, i32, i32, i32, char*, i32)) \
    X(92, GetTypeKind, TYPH, LK, E7000, 2, (u32, i32*)) \
    X(94, GetDefaultStreamFormat, FWDH, LK, E7000, 5, (u32, i32, i16, i16, char*)) \
    X(95, CheckStreamFormat, FWDH, LK, E7000, 5, (u32, i32, i16, i16, char*)) \
    X(96, HandleSelector96, FWDH, LK, E7000, 6, (u32, i32, i16, i16, i16, i16*)) \
    X(97, HandleSelector97, FWDH, LK, E7000, 7, (u32, i32, i16, i16, i16, i16, char*)) \
    X(99, ApplyControlValue, FWDH, LK, R0, 4, (u32, i32, i32, i32)) \
    X(100, ApplyControlIncrement, FWDH, LK, R0, 4, (u32, i32, i32, i32)) \
    X(101, HandleSelector101, FWD, LK, E7000, 2, (u32, i32)) \
    X(102, HandleSelector102, FWDH, LK, E7000, 4, (u32, i32, i32, i32)) \
    X(103, HandleSelector103, FWDH, LK, E7000, 5, (u32, i32, i16, i32, i32*)) \
    X(104, HandleSelector104, FWDH, LK, E7000, 3, (u32, i32, i32*)) \
    X(105, HandleSelector105, FWDH, LK99, E7000, 3, (u32, i32, i32*)) \
    X(109, GetControlDefaultValue, FWDH, LK, ZE<1>, 4, (u32, i32, i32, i32*)) \
    X(110, GetChangeCount, FWDH, LK, R0, 3, (u32, i32, i32*)) \
    X(120, GetTableCount, TYPH, LK, R0, 4, (u32, i32, u32, i16)) \
    X(121, GetTableElement, TYPH, LK, R0, 6, (u32, i32, u32, i16, i16, i16)) \
    X(126, GetControlViewState, FWDH, LK, ZZ, 5, (u32, i32, i32, i16*, i16*)) \
    X(127, SetControlViewState, FWDH, LK, R0, 5, (u32, i32, i32, i16, i16)) \
    X(128, CompareChunk, FWDH, LK, E9007Z, 4, (u32, i32, SFicPlugInChunk*, u8*)) \
    X(129, HasTableKey, TYPH, LK, R0, 4, (u32, i32, u32, i16)) \
    X(130, HandleSelector130, FWDH, LK, R0, 3, (u32, i32, i32)) \
    X(131, GetControlNameOfLength, FWDH, LK, ZE<4>, 7, (u32, i32, i32, char*, i32, u32, i16*)) \
    X(132, GetMasterBypassControlIndex, FWDH, LK, ZE<1>, 3, (u32, i32, i32*)) \
    X(133, HandleSelector133, TYPH, LK, R0, 5, (u32, i32, u32, u32, i32*)) \
    X(134, HandleSelector134, FWD, LK, R0, 3, (u32, i32, u32*)) \
    X(135, GetSpecialControlIndex, FWDH, LK, R0, 4, (u32, i32, u32, u32*)) \
    X(137, GetStemFormats, TYPH, LK, STEMS, 3, (u32, i32, SFicPlugInStemFormats*)) \
    X(139, SetPlugInSpec, FWDH, LK, R0, 3, (u32, i32, SFicPlugInSpec*)) \
    X(140, GetPlugInSpec, FWDH, LK, R0, 3, (u32, i32, SFicPlugInSpec*)) \
    X(141, HandleSelector141, FWDH, LK, R0, 5, (u32, i32, SFicPlugInSpec*, i32, i32*)) \
    X(142, HandleSelector142, FWDH, LK, R0, 5, (u32, i32, SFicPlugInSpec*, i32, i32*)) \
    X(143, HandleSelector143, FWD, LK, R0, 4, (u32, i32, i32, u8)) \
    X(144, DisconnectIfConnected, FWD, LK99, R0, 2, (u32, i32)) \
    X(145, HandleSelector145, FWDH, LK, ZE<1>, 3, (u32, i32, i32*)) \
    X(146, GetMeterAttribute, FWD, LK, ZE<1>, 4, (u32, i32, i32, char*)) \
    X(147, GetNumMetersOfType, FWD, LK, ZE<1>, 4, (u32, i32, char, i32*)) \
    X(148, GetMeterIndexOfType, FWD, LK, ZE<1>, 5, (u32, i32, char, i32, i32*)) \
    X(149, GetClipIndicator, FWD, LK, ZE<1>, 3, (u32, i32, u8*)) \
    X(150, ClearClipIndicators, FWD, LK, R0, 2, (u32, i32)) \
    X(151, HandleSelector151, FWD, LK, R0, 4, (u32, i32, i32, i32)) \
    X(152, HandleSelector152, FWD, LK, R0, 4, (u32, i32, i32, i32*)) \
    X(153, HandleSelector153, FWD, LK, R0, 3, (u32, i32, i32*)) \
    X(154, HandleSelector154, FWD, LK, R0, 4, (u32, i32, i32, i32)) \
    X(155, HandleSelector155, FWD, LK, R0, 4, (u32, i32, i32, i32*)) \
    X(156, HandleSelector156, FWD, LK, E7304, 6, (u32, i32, i32, i32, i32, i32*)) \
    X(157, HandleSelector157, FWD, LK, R0, 4, (u32, i32, i32, u8)) \
    X(158, GetNumAOS, FWD, LK, E7000, 3, (u32, i32, i32*)) \
    X(159, GetAOSInfo, FWD, LK, E7000, 4, (u32, i32, i32, SFicPlugInStemInfo*)) \
    X(160, HandleSelector160, FWD, LK, R0, 5, (u32, i32, i32, i32, u8)) \
    X(161, HandleSelector161, FWD, LK, R0, 3, (u32, i32, u8*)) \
    X(162, HandleSelector162, FWD, LK, R0, 5, (u32, i32, i32, void*, u8*)) \
    X(163, HandleSelector163, FWD, LK, R0, 2, (u32, i32)) \
    X(164, HandleSelector164, FWD, LK, R0, 4, (u32, i32, i32, i32)) \
    X(165, HandleSelector165, FWD, LK, R0, 3, (u32, i32, char*)) \
    X(166, HandleSelector166, TYPH, LK, E7000, 4, (u32, i32, char*, i32*)) \
    X(167, HandleSelector167, TYPH, LK, E7000, 3, (u32, i32, i32*)) \
    X(168, HandleSelector168, FWDH, LK, E7000, 3, (u32, i32, void*)) \
    X(169, HandleSelector169, FWDH, LK, E7000, 4, (u32, i32, SFileList*, SFileList*)) \
    X(170, HandleSelector170, FWDH, LK, E7000, 5, (u32, i32, SFileList*, SFileList*, u8)) \
    X(171, HandleSelector171, FWD, LK, R0, 3, (u32, i32, void*)) \
    X(172, GetComponentInterface, FWD, LK, ZE<1>, 3, (u32, i32, IACFUnknown**)) \
    X(173, HandleSelector173, FWDH, LK, E7000, 2, (u32, i32)) \
    X(175, GetControlValueFromString, FWDH, LK, E9007Z, 5, (u32, i32, i32, char*, i32*))

// Argument lists by count: all host arguments (P), without the type id (T), without the type id
// and the process index (Q); and the matching argument names.
#define RTAS_P2(T0, T1) T0 a0, T1 a1
#define RTAS_P3(T0, T1, T2) T0 a0, T1 a1, T2 a2
#define RTAS_P4(T0, T1, T2, T3) T0 a0, T1 a1, T2 a2, T3 a3
#define RTAS_P5(T0, T1, T2, T3, T4) T0 a0, T1 a1, T2 a2, T3 a3, T4 a4
#define RTAS_P6(T0, T1, T2, T3, T4, T5) T0 a0, T1 a1, T2 a2, T3 a3, T4 a4, T5 a5
#define RTAS_P7(T0, T1, T2, T3, T4, T5, T6) T0 a0, T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6
#define RTAS_T2(T0, T1) T1 a1
#define RTAS_T3(T0, T1, T2) T1 a1, T2 a2
#define RTAS_T4(T0, T1, T2, T3) T1 a1, T2 a2, T3 a3
#define RTAS_T5(T0, T1, T2, T3, T4) T1 a1, T2 a2, T3 a3, T4 a4
#define RTAS_T6(T0, T1, T2, T3, T4, T5) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5
#define RTAS_T7(T0, T1, T2, T3, T4, T5, T6) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6
#define RTAS_Q2(T0, T1)
#define RTAS_Q3(T0, T1, T2) T2 a2
#define RTAS_Q4(T0, T1, T2, T3) T2 a2, T3 a3
#define RTAS_Q5(T0, T1, T2, T3, T4) T2 a2, T3 a3, T4 a4
#define RTAS_Q6(T0, T1, T2, T3, T4, T5) T2 a2, T3 a3, T4 a4, T5 a5
#define RTAS_Q7(T0, T1, T2, T3, T4, T5, T6) T2 a2, T3 a3, T4 a4, T5 a5, T6 a6
#define RTAS_AP2 a0, a1
#define RTAS_AP3 a0, a1, a2
#define RTAS_AP4 a0, a1, a2, a3
#define RTAS_AP5 a0, a1, a2, a3, a4
#define RTAS_AP6 a0, a1, a2, a3, a4, a5
#define RTAS_AP7 a0, a1, a2, a3, a4, a5, a6
#define RTAS_AT2 a1
#define RTAS_AT3 a1, a2
#define RTAS_AT4 a1, a2, a3
#define RTAS_AT5 a1, a2, a3, a4
#define RTAS_AT6 a1, a2, a3, a4, a5
#define RTAS_AT7 a1, a2, a3, a4, a5, a6
#define RTAS_AQ2
#define RTAS_AQ3 a2
#define RTAS_AQ4 a2, a3
#define RTAS_AQ5 a2, a3, a4
#define RTAS_AQ6 a2, a3, a4, a5
#define RTAS_AQ7 a2, a3, a4, a5, a6
