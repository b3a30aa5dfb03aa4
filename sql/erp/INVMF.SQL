CREATE TABLE [dbo].[INVMF] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MF001] [varchar](40) NOT NULL,
	[MF002] [varchar](20) NOT NULL,
	[MF003] [char](8) NULL,
	[MF004] [char](4) NOT NULL,
	[MF005] [char](11) NOT NULL,
	[MF006] [char](4) NOT NULL,
	[MF007] [char](10) NULL,
	[MF008] [int] NOT NULL,
	[MF009] [varchar](2) NULL,
	[MF010] [numeric](20, 6) NULL,
	[MF011] [varchar](20) NULL,
	[MF012] [varchar](20) NULL,
	[MF013] [char](8) NULL,
	[MF014] [numeric](20, 6) NULL,
	CONSTRAINT [PK_INVMF] PRIMARY KEY CLUSTERED ([MF001], [MF002], [MF004], [MF005], [MF006], [MF008]) ON [PRIMARY]
) ON [PRIMARY]
GO
CREATE INDEX [IX_INVMF_MF004] ON [dbo].[INVMF] ([MF004], [MF005], [MF006])
GO
