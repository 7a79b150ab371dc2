/*
 * Shared ground for the property panel's tests: a fake object manager and a fixture that builds
 * the panel over it. The fake's Register and Unregister fire the events the panel listens to, so a
 * test drives the panel through the manager and reads back which files were marked. The
 * environment is installed before the panel is made and stays until it is deleted.
 */
#pragma once
#include "base/xObjectManager.h"
#include "devtools/zoPropertyPanel.h"
#include "script/console/zoEnvironment.h"
#include "ui/uiWindow.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace test {

// An object manager that keeps file names by object and writes down the files it is told
// are modified.
class FakeObjectManager : public x::ObjectManager {
public:
    int32_t Register(x::ManipulatedObject* object, const std::u16string& fileName) override
    {
        // Both records are filled before the event fires, so a listener that asks for the file
        // name gets it.
        order.push_back(object);
        files[object] = fileName;
        Registered.Fire(object);
        return 1;
    }
    void Unregister(x::ManipulatedObject* object) override
    {
        // The event comes before the erase, so a listener can still look up the file of the object
        // that is going.
        Unregistered.Fire(object);
        files.erase(object);
        std::erase(order, object);
    }
    std::u16string GetFileName(x::ManipulatedObject* object) override
    {
        auto it = files.find(object);
        return it == files.end() ? std::u16string() : it->second;
    }
    void SetModified(x::ManipulatedObject*) override {}
    void SetModified(const std::u16string& fileName) override { modified.push_back(Narrow(fileName)); }
    void AnnounceAll() override
    {
        // Goes in registration order, which the map, sorted by pointer, would not give.
        for (x::ManipulatedObject* object : order)
            Registered.Fire(object);
    }
    x::H<x::ManipulatedObject> GetObject(const std::u16string&) override { return nullptr; }

    std::vector<x::ManipulatedObject*> order;
    std::map<x::ManipulatedObject*, std::u16string> files;
    std::vector<std::string> modified;
};

// A property panel over the fake manager, with the environment whose variables it reads.
class PropertyPanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment = new zo::Environment;
        zo::SetEnvironment(environment.GetPtr());
        environment->Init();
        panel = new zo::PropertyPanel(&manager);
    }
    void TearDown() override
    {
        // The panel goes first, while the environment is still installed and the manager still
        // exists.
        delete panel;
        ui::Window::ResetFocusAndCapture();
        zo::SetEnvironment(nullptr);
        environment = nullptr;
    }

    x::H<zo::Environment> environment;
    FakeObjectManager manager;
    zo::PropertyPanel* panel = nullptr;
};

} // namespace test
