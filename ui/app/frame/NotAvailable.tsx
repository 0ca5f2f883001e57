// Honest placeholders for parts of the editor that later work fills in.
export function NotAvailable({ what, children }: { what: string; children?: React.ReactNode }) {
  return (
    <div className="not-available" role="status">
      <p>{what} is not available yet.</p>
      {children}
    </div>
  );
}
