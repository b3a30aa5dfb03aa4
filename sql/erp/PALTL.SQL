CREATE TABLE [dbo].[PALTL] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TL001] [varchar](10) NOT NULL,
	[TL002] [char](4) NOT NULL,
	[TL003] [char](2) NOT NULL,
	[TL004] [varchar](4) NOT NULL,
	[TL005] [nvarchar](30) NULL,
	[TL006] [numeric](20, 6) NULL,
	[TL007] [numeric](20, 6) NULL,
	[TL008] [char](1) NULL,
	CONSTRAINT [PK_PALTL] PRIMARY KEY CLUSTERED ([TL001], [TL002], [TL003], [TL004]) ON [PRIMARY]
) ON [PRIMARY]
GO
