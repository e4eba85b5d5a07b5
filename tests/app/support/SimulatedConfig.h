#pragma once
// A configuration of one simulated QJ instrument at address 0, shown in a
// digital view: the program test and the start-up benchmark load it.

inline constexpr const char* SimulatedConfig = R"([Main]
IniID=Vindrel Cfg File
Simulation=1
[Creation]
TL0=TrackList1
CS0=ComSocket1
VW1=vfDigitView
[TrackList1]
Caption=Kiln line
[ComSocket1]
Caption=Kiln line
ComNumber=1
BaudRate=9600
BaudRateFixed=1
Protocol=ASCII
DeviceCount=1
TrackList=TrackList1
Device1DevFamily=QJ
Device1Caption=Kiln
Device1DevAddrNo=0
Device1BaudRate=9600
[vfDigitView]
Left=10
Top=10
Width=320
Height=200
Caption=Kiln
List=0
Entry=0
TrackList=TrackList1
)";

