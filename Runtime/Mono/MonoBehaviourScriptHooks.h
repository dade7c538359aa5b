#pragma once
// What the object layer below needs of script behaviours, installed while the script behaviour class
// is registered: the component-adding and destroy hooks (script class status, disallow-multiple,
// script binding, the destroying flag, "(Script)" names), the message dispatcher of the class and
// the delivery of messages by name. Main thread, at class initialisation and clean-up.
void InstallMonoBehaviourScriptHooks();
void UninstallMonoBehaviourScriptHooks();
