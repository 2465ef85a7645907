/*
 * Lists each host framework's entries as X-macro rows, X(index, name), so one definition of X
 * turns every row of a list into a table row or a declaration. The index is the entry's place in
 * the host's full table, and the lists skip most indices, so a row's position in its list is not
 * its index. FrameworkStubs.cpp passes the same indices to the access objects as literals, so an
 * index changed here has to be changed there too.
 */
#pragma once
// The framework entries the library calls, by entry index: X(index, name). The access objects'
// name tables hold these rows only (the indices are those of the host's full tables); the fake
// frameworks export exactly these names.

#define RTAS_DAE_ENTRIES(X) \
    X(0, FicMain) X(2, FicNewServer) X(5, FicNewObject) X(6, FicDelete) X(162, FicFindStandardType) \
    X(197, FicCreatePlugInSpec) X(234, FicPrepareForConnections) X(302, FicGestalt) X(327, FicSDSReserveName) \
    X(328, FicSDSFreeName) X(329, FicSDSGetNameId) X(341, FicSDSSetListenerName) X(343, FicSDSSetListenerType) \
    X(345, FicSDSSetListenerSubType) X(347, FicSDSSetListenerGoal) X(349, FicSDSSetListenerCriticalFlag) \
    X(351, FicSDSSetListenerLatestFlag) X(353, FicSDSSetListenerTask) X(355, FicSDSSetListenerTaskVal) \
    X(357, FicSDSDispatchToken) X(359, FicSDSDoneWithToken) X(366, FicPersonalityDoIdle) \
    X(403, FicSDSSetListenerProtocol) X(405, FicSDSSetListenerManufacturer) X(410, FicSDSGetTokenAndTaskVal) \
    X(434, FicDeactivateTalker) X(435, FicReactivateTalker) X(436, FicDeactivateListener) \
    X(437, FicReactivateListener) X(479, FicPrepareForConnectionsStatus) X(487, FicRegisterDirectMIDIClient) \
    X(488, FicUnRegisterDirectMIDIClient) X(489, FicIsAlive) X(495, FicCreateCriticalSection) \
    X(496, FicDeleteCriticalSection) X(497, FicEnterCriticalSection) X(498, FicLeaveCriticalSection)

// Indices are only unique within one list: 197 names FicCreatePlugInSpec in the DAE list and
// DsiGetDSPClientVal here, and each is looked up in its own framework.
#define RTAS_DSI_ENTRIES(X) \
    X(1, InitSADriver) X(9, GetShellList) X(12, GetCardList) X(15, GetDSPList) X(18, ResetDSP) X(20, DsiLoadShell) \
    X(73, SGetXWord) X(74, SGetYWord) X(75, SGetPWord) X(76, SChangeXBits) X(77, SChangeYBits) \
    X(78, SChangePBits) X(79, SExecute) X(80, SSetLeftRightBit) X(81, SGetControlLatch) X(82, SSetControlLatch) \
    X(83, SInitShell) X(84, SStartShell) X(85, SPauseShell) X(86, SResumeShell) X(87, SSetInputDelay) \
    X(88, SSetOutputDelay) X(89, SUpdateDSPPeripheral) X(90, SGetDSPCodeInfo) X(165, DsiSendLo24of32) \
    X(168, DsiSendLo24of32Check) X(169, DsiGetLo24ofS32) X(173, DsiGetLo24ofS32Check) X(175, DsiDoHostCommand) \
    X(176, DsiSetHostBit) X(177, DsiGetHostBit) X(178, DsiWaitHostBit) X(181, DsiGetNextCard) \
    X(186, DsiGetCardType) X(190, DsiIsDSP321) X(191, DsiIsPresto) X(192, DsiIsTDM2) \
    X(193, DsiGetCardTypeFromDSP) X(194, DsiDSPToDriverType) X(195, DsiGetNextDSP) X(196, DsiGetDSPClient) \
    X(197, DsiGetDSPClientVal) X(198, DsiSetDSPClientVal) X(199, DsiGetDSPShell) X(200, DsiGetDSPInfoRecord) \
    X(201, DsiGetDSPCoreType) X(202, DsiCreateShell) X(203, DsiDestroyShell) X(206, DsiSetShellID) \
    X(208, DsiSetShellIsStandard) X(209, DsiSetShellMaxLocation) X(210, DsiSetShellDSPCode) \
    X(212, DsiSetShellHostCodeHandler) X(223, DsiDoHostCommandOnEmptyHostPort) X(224, DsiDoHostCommandWithDataList)

// A single row: GetDSPManager calls entry 0 of this framework.
#define RTAS_DSPMGR_ENTRIES(X) X(0, GetDSPManager)
