CREATE TABLE [dbo].[ACRTF] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TF001] [varchar](10) NOT NULL,
	[TF002] [char](8) NOT NULL,
	[TF003] [char](1) NOT NULL,
	[TF005] [varchar](4) NOT NULL,
	[TF006] [numeric](20, 6) NULL,
	[TF009] [numeric](20, 6) NULL,
	CONSTRAINT [PK_ACRTF] PRIMARY KEY CLUSTERED ([TF001], [TF002], [TF003], [TF005]) ON [PRIMARY]
) ON [PRIMARY]
GO
