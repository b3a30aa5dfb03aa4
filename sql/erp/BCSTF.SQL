CREATE TABLE [dbo].[BCSTF] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TF001] [char](4) NOT NULL,
	[TF002] [char](11) NOT NULL,
	[TF003] [char](4) NOT NULL,
	[TF004] [varchar](2) NULL,
	[TF005] [char](4) NULL,
	[TF006] [char](11) NULL,
	[TF007] [char](4) NULL,
	[TF009] [numeric](20, 6) NULL,
	[TF011] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_BCSTF] PRIMARY KEY CLUSTERED ([TF001], [TF002], [TF003]) ON [PRIMARY]
) ON [PRIMARY]
GO
