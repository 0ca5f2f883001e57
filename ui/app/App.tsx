export function App() {
  return (
    <main className="app-root">
      <h1>Tessaloom</h1>
    </main>
  );
}
