/*
 * Holds the particles of one state and runs the objects attached to it over them. New particles
 * join at the back and room is made at the front, which keeps the count within the limit. While a
 * transition walks the list, additions collect in a second list and are admitted once that walk
 * ends. Registry membership spreads from a state through its transitions to the states they feed.
 * Drawing is left to the shape, which is prepared on submission and called again for each render.
 */
#include "engine/particles/zoParticleState.h"

#include "engine/frame/zoFrameTime.h"
#include "engine/particles/zoParticleInitializer.h"
#include "engine/particles/zoParticleOperator.h"
#include "engine/particles/zoParticleShape.h"
#include "engine/particles/zoParticleTransition.h"
#include "engine/particles/zoStateRegistry.h"
#include "engine/render/zoPipeline.h"

namespace zo {

namespace {

constexpr x::Color4_<float> kInitializerColour{1, 1, 0, 1};
constexpr x::Color4_<float> kOperatorColour{0, 0, 1, 1};
constexpr x::Color4_<float> kTransitionColour{1, 0, 0, 1};

} // namespace

ParticleState::ParticleState() = default;

ParticleState::~ParticleState()
{
    // The registry is told before the state goes, so that it does not go on listing a destroyed
    // state.
    if (StateRegistry* registry = registry_.Get())
        registry->RemoveState(this);
}

void ParticleState::DescribeClass(x::StdClass& cls)
{
    using S = ParticleState;
    cls.Register(u"ParticleState", &x::NewObject<S>);
    cls.AddProtectedProperty(u"MaxParticles", &S::GetMaxParticles, &S::SetMaxParticles, u"");
    cls.AddChildHandleList(u"Initializers", &S::initializers, u"");
    // Transitions go through a callback where the other lists do not, since an added transition
    // must also be given this state's registry.
    cls.AddChildHandleList(u"Transitions", &S::transitions, &S::OnAddTransition, u"");
    cls.AddChildHandleList(u"Operators", &S::operators, u"");
    cls.AddProtectedChildHandle(u"Shape", &S::GetShape, &S::SetShape, u"");
    cls.AddMethod(new x::StdClassMethod<void, void>(u"Clear", u"", u"", &S::Clear));
}

void ParticleState::SetMaxParticles(uint32_t limit)
{
    // A request for 100000 is held at 65536. The limit starts at 0, so a new state takes no
    // particles until one is set.
    maxParticles_ = limit < kMaxParticlesLimit ? limit : kMaxParticlesLimit;
    while (particles_.size() > maxParticles_)
        particles_.pop_front();
}

void ParticleState::AddParticle(const StateParticle& particle)
{
    if (maxParticles_ == 0)
        return;
    StateParticleList& into = walking_ ? arrivals_ : particles_;
    // During a walk nothing is dropped here, because the front particle may be the one the walk
    // stands on; Admit makes the room afterwards.
    if (!walking_ && particles_.size() >= maxParticles_)
        particles_.pop_front();
    into.emplace_back();
    StateParticle& added = into.back();
    added.CopyFrom(particle);
    // Initializers work on the stored copy, after the particle's values are in place, so they can
    // override what the caller passed.
    for (const x::H<ParticleInitializer>& initializer : initializers)
        if (initializer)
            initializer->Initialize(added);
}

void ParticleState::EmitParticle(const StateParticle& particle, float fraction)
{
    // AddParticle would take nothing at a limit of 0, and back() on an empty list is undefined, so
    // the check is needed here as well.
    if (maxParticles_ == 0)
        return;
    AddParticle(particle);
    (walking_ ? arrivals_ : particles_).back().PlaceInFrame(fraction, FrameTime);
}

void ParticleState::Clear()
{
    particles_.clear();
    arrivals_.clear();
}

uint32_t ParticleState::TakeRoom(uint64_t wanted)
{
    // With a limit of 100 and 70 already made, a request for 50 gets 30 and the next request gets
    // 0. The comparison also keeps the subtraction from wrapping when the limit has been lowered
    // below the count made.
    const uint32_t room = maxParticles_ > madeThisFrame_ ? maxParticles_ - madeThisFrame_ : 0;
    const uint32_t taken = wanted < room ? static_cast<uint32_t>(wanted) : room;
    madeThisFrame_ += taken;
    return taken;
}

// Moves the waiting particles over in order, dropping the oldest for each one beyond the limit.
// Splicing relinks the list nodes, so nothing is copied and the initializers do not run a second
// time.
void ParticleState::Admit(StateParticleList& from)
{
    while (!from.empty()) {
        if (particles_.size() >= maxParticles_)
            particles_.pop_front();
        particles_.splice(particles_.end(), from, from.begin());
    }
}

void ParticleState::SetRegistry(StateRegistry* registry)
{
    if (registry_.Get() == registry)
        return;
    x::H<ParticleState> keep(this);   // the old registry may hold the last reference
    if (StateRegistry* old = registry_.Get())
        old->RemoveState(this);
    // Stored before the transitions are visited: if state A feeds B and B feeds A, the walk comes
    // back to A, finds the registry already set and stops. Set any later, the recursion would not
    // end.
    registry_ = registry;
    if (registry)
        registry->AddState(this);
    for (const x::H<ConditionalParticleTransition>& transition : transitions)
        if (transition)
            transition->SetRegistry(registry);
}

void ParticleState::OnAddTransition(ConditionalParticleTransition* transition)
{
    x::H<ConditionalParticleTransition> held(transition);
    transitions.push_back(held);
    transition->SetRegistry(registry_.Get());
}

void ParticleState::SetShape(ParticleShape* shape) { shape_ = shape; }

void ParticleState::UpdateTransitions()
{
    for (const x::H<ConditionalParticleTransition>& transition : transitions) {
        if (!transition)
            continue;
        walking_ = true;
        transition->Update(particles_);
        walking_ = false;
        // Admitted after each transition, so the next one in the list already sees what this one
        // added to its own state. A different destination state is not being walked and takes its
        // particles directly.
        Admit(arrivals_);
    }
}

void ParticleState::UpdateOperators()
{
    for (const x::H<ParticleOperator>& op : operators)
        if (op)
            op->Update(particles_);
}

void ParticleState::Integrate(float dt)
{
    // Opens a new allowance for TakeRoom; without this reset, trails and spawners would get
    // nothing more once a limit's worth had been made.
    madeThisFrame_ = 0;
    for (StateParticle& particle : particles_)
        particle.Integrate(dt);
}

// The matrix reaches the initializers and not the particles, so those already in the list stay
// where they are when the emitter moves.
void ParticleState::SetTransform(const x::Matrix4x4& world)
{
    for (const x::H<ParticleInitializer>& initializer : initializers)
        if (initializer)
            initializer->SetTransform(world);
}

void ParticleState::Submit()
{
    if (Pipeline* pipeline = GetGlobalPipeline())
        pipeline->Add(this);
    // Preparation does not depend on there being a pipeline, and it matters for shapes such as
    // MeshShape that do their drawing in Prepare.
    if (shape_)
        shape_->Prepare(particles_);
}

Material* ParticleState::GetMaterial() { return shape_ ? shape_->GetMaterial() : nullptr; }

void ParticleState::Render()
{
    if (shape_)
        shape_->Render(particles_);
    if (debugRender_)
        DebugRender();
}

void ParticleState::DebugRender()
{
    for (const x::H<ParticleInitializer>& initializer : initializers)
        if (initializer)
            initializer->DebugRender(kInitializerColour);
    for (const x::H<ParticleOperator>& op : operators)
        if (op)
            op->DebugRender(kOperatorColour);
    for (const x::H<ConditionalParticleTransition>& transition : transitions)
        if (transition)
            transition->DebugRender(kTransitionColour);
}

} // namespace zo
