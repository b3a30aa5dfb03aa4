CREATE TABLE [dbo].[NOTTF] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TF001] [char](4) NOT NULL,
	[TF002] [char](11) NOT NULL,
	[TF003] [char](8) NULL,
	[TF004] [varchar](20) NULL,
	[TF005] [varchar](4) NULL,
	[TF006] [numeric](20, 6) NULL,
	[TF010] [char](1) NULL DEFAULT ('N'),
	[TF011] [char](8) NULL,
	[TF012] [varchar](10) NULL,
	[TF013] [numeric](20, 6) NULL,
	[TF014] [numeric](20, 6) NULL,
	[TF016] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_NOTTF] PRIMARY KEY CLUSTERED ([TF001], [TF002]) ON [PRIMARY]
) ON [PRIMARY]
GO
