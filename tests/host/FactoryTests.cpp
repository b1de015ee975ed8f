// Reads the module's factory through the VST3 interfaces themselves, as a
// host's scanner does, and checks every field of both class records.

#include "PluginBundle.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <array>

using namespace Steinberg;

namespace
{
using ModuleEntryFunction = bool (*) (void*);
using GetFactoryFunction = IPluginFactory* (*)();

/** The module loaded with dlopen, entered and holding its factory. */
class LoadedModule
{
public:
    // Any step that fails leaves factory null, which the tests assert before they use the module.
    // The entry function has to succeed before the factory is asked for, and the order of the
    // conditions sees to that.
    LoadedModule()
    {
        const auto binary = PluginBundle::file (PluginBundle::Format::vst3).getChildFile ("Contents/x86_64-linux/ZEVO Loudness Meter.so");
        if (! library.open (binary.getFullPathName()))
            return;

        auto entry = (ModuleEntryFunction) library.getFunction ("ModuleEntry");
        auto getFactory = (GetFactoryFunction) library.getFunction ("GetPluginFactory");
        if (entry != nullptr && getFactory != nullptr && entry (library.getNativeHandle()))
            factory = getFactory();
    }

    // The factory's code lives in the library, so it is released before ModuleExit runs. The
    // library member is destroyed after this body and so closes last.
    ~LoadedModule()
    {
        if (factory != nullptr)
            factory->release();

        if (auto exit = (bool (*)()) library.getFunction ("ModuleExit"))
            exit();
    }

    // Returns null when the interface is not supported. A pointer that is returned carries a
    // reference of its own, which the caller must release while the module is still loaded. The
    // factory must not be null.
    template <typename Interface>
    Interface* query()
    {
        void* result = nullptr;
        return factory->queryInterface (Interface::iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
    }

    // Like query, hands its reference over to the caller, and returns null when the class id is
    // unknown or the object lacks the interface.
    template <typename Interface>
    Interface* create (const TUID classId)
    {
        void* result = nullptr;
        return factory->createInstance (classId, Interface::iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
    }

    juce::DynamicLibrary library;
    IPluginFactory* factory = nullptr;
};

using ClassId = std::array<unsigned char, 16>;

// The two ids differ only in bytes 4 to 7. Hosts store class ids in saved sessions, so changing a
// byte would keep existing sessions from finding the plug-in.
const ClassId componentId { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 0x5A, 0x65, 0x76, 0x6F, 0x4B, 0x71, 0x7A, 0x76 };
const ClassId controllerId { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD, 0x5A, 0x65, 0x76, 0x6F, 0x4B, 0x71, 0x7A, 0x76 };

// A TUID is a plain character array and arrives here as a pointer, so == would compare addresses.
// The copy into a std::array compares by value, and its length comes from id because the parameter
// no longer carries one.
ClassId toClassId (const TUID tuid)
{
    ClassId id;
    std::memcpy (id.data(), tuid, id.size());
    return id;
}

std::string fromString128 (const char16* text)
{
    // The SDK and JUCE use different types for the same 16-bit code unit, hence the cast. The text
    // must end with a zero, as no length is passed.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text))).toStdString();
}

struct ExpectedClass
{
    ClassId id;
    const char* category;
};

// The position in this array is the class index in the factory, so a swapped order fails the test.
const ExpectedClass expectedClasses[] {
    { componentId, "Audio Module Class" },
    { controllerId, "Component Controller Class" },
};
} // namespace

TEST (VST3Factory, FactoryInfoNamesTheVendorOnly)
{
    LoadedModule module;
    ASSERT_NE (module.factory, nullptr);

    PFactoryInfo info {};
    ASSERT_EQ (module.factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "ZEVO Productions");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, 16);
}

TEST (VST3Factory, ListsComponentThenControllerWithTheirIdentity)
{
    LoadedModule module;
    ASSERT_NE (module.factory, nullptr);
    // The base factory interface gives only the short class record. The two later ones add the
    // extended record and its UTF-16 form.
    auto* factory2 = module.query<IPluginFactory2>();
    auto* factory3 = module.query<IPluginFactory3>();
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    ASSERT_EQ (module.factory->countClasses(), 2);

    for (int index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (index);
        const auto& expected = expectedClasses[index];

        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (index, &info), kResultOk);
        EXPECT_EQ (toClassId (info.cid), expected.id);
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "ZEVO Loudness Meter");
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_STREQ (info.subCategories, "Fx|Analyzer");
        EXPECT_STREQ (info.vendor, "ZEVO Productions");
        // The expected version comes from the build, so raising the project version needs no edit
        // here.
        EXPECT_STREQ (info.version, ZEVO_PROJECT_VERSION);
        EXPECT_STREQ (info.sdkVersion, "VST 3.8.0");

        // The wide record must repeat the same identity in UTF-16. Its subCategories field stays
        // in 8-bit characters, which is why it is compared without a conversion.
        PClassInfoW wide {};
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &wide), kResultOk);
        EXPECT_EQ (toClassId (wide.cid), expected.id);
        EXPECT_EQ (fromString128 (wide.name), "ZEVO Loudness Meter");
        EXPECT_EQ (fromString128 (wide.vendor), "ZEVO Productions");
        EXPECT_EQ (fromString128 (wide.version), ZEVO_PROJECT_VERSION);
        EXPECT_EQ (fromString128 (wide.sdkVersion), "VST 3.8.0");
        EXPECT_STREQ (wide.subCategories, "Fx|Analyzer");
    }

    // Both references must go before module leaves its scope, because its destructor ends the
    // module and unloads the code behind them.
    factory2->release();
    factory3->release();
}

TEST (VST3Factory, ControllerPublishesOneProgramNamedDefault)
{
    LoadedModule module;
    ASSERT_NE (module.factory, nullptr);

    auto* component = module.create<Vst::IComponent> (reinterpret_cast<const char*> (componentId.data()));
    auto* controller = module.create<Vst::IEditController> (reinterpret_cast<const char*> (controllerId.data()));
    ASSERT_NE (component, nullptr);
    ASSERT_NE (controller, nullptr);
    // Both objects are initialized before anything else is asked of them. The null argument means
    // that no host context is offered.
    ASSERT_EQ (component->initialize (nullptr), kResultOk);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);

    TUID reportedController {};
    // A host creates the controller from the id that the component reports, so it has to match the
    // controller's class record.
    ASSERT_EQ (component->getControllerClassId (reportedController), kResultOk);
    EXPECT_EQ (toClassId (reportedController), controllerId);

    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
    controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
    ASSERT_NE (componentPoint, nullptr);
    ASSERT_NE (controllerPoint, nullptr);
    // The connection is made in both directions because each side learns only of the peer it is
    // handed. The controller is asked for its programs and parameters after this, as in a host.
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    Vst::IUnitInfo* units = nullptr;
    controller->queryInterface (Vst::IUnitInfo::iid, (void**) &units);
    ASSERT_NE (units, nullptr);
    ASSERT_EQ (units->getProgramListCount(), 1);

    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Vst::String128 name {};
    // Names are looked up by the list's id, not by its index, so the id has to be read from the
    // list info first.
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (fromString128 (name), "Default");

    EXPECT_EQ (controller->getParameterCount(), 1) << "only the host's bypass parameter";
    Vst::ParameterInfo parameter {};
    ASSERT_EQ (controller->getParameterInfo (0, parameter), kResultOk);
    // The flags are a bit mask, so other bits may be set beside the bypass bit.
    EXPECT_NE (parameter.flags & Vst::ParameterInfo::kIsBypass, 0);

    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kInput), 0);
    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kOutput), 0);

    // Undoes the setup in order: the connection is cut while both objects are still initialized,
    // terminate follows, and the last references are released at the end. All of this must happen
    // before the module is unloaded.
    units->release();
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    componentPoint->release();
    controllerPoint->release();
    controller->terminate();
    component->terminate();
    controller->release();
    component->release();
}
