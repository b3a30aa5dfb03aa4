/* 媒體申報暫存檔 */
CREATE TABLE [dbo].[TAXMF] (
	[MF001] [varchar](10) NOT NULL,
	[MF002] [varchar](6) NOT NULL,
	[MF003] [varchar](2) NULL,
	[MF004] [varchar](9) NULL,
	[MF005] [varchar](7) NOT NULL,
	[MF006] [varchar](8) NULL,
	[MF007] [varchar](8) NULL,
	[MF008] [varchar](8) NULL,
	[MF009] [varchar](14) NULL,
	[MF010] [float] NULL,
	[MF011] [varchar](1) NULL,
	[MF012] [float] NULL,
	[MF013] [varchar](1) NULL,
	[MF014] [varchar](6) NULL,
	[MF015] [varchar](1) NULL,
	[MF016] [varchar](1) NULL,
	[MF017] [varchar](10) NULL,
	[MF018] [varchar](1) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_TAXMF] PRIMARY KEY CLUSTERED ([MF001], [MF002], [MF005]) ON [PRIMARY]
) ON [PRIMARY]
GO
CREATE INDEX [IX_TAXMF_MF003] ON [dbo].[TAXMF] ([MF003], [MF001], [MF002], [MF011], [MF013], [MF015])
GO
